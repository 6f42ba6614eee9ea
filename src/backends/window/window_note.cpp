/*
 * Lays a short text box over the kept frame and takes it away when its time is up. Showing a text
 * only records it; the box is drawn at the next present, and drawn again whenever the screen
 * changes under it. The rectangle it covers is remembered, so that the frame's own pixels can be
 * put back and the window told what to repaint.
 */
#include "backends/window/window_note.h"

#include <algorithm>
#include <cstdint>

#include "machine/fonts.h"

namespace froze {

namespace {

// Measured in frame pixels, before scaling, so the note grows with the picture.
constexpr int margin = 8, padding = 4;
constexpr std::uint32_t background = 0xFF000000u, ink = 0xFFFFFFFFu;

}  // namespace

void WindowNote::show(const std::string& text, double now) {
    text_ = text;
    until_ = now + shownSeconds;
    fresh_ = true;
}

// An expired note makes a present due even when the screen stands still, or it would stay up.
bool WindowNote::due(double now) const { return fresh_ || (!drawn_.empty() && now >= until_); }

void WindowNote::drawOver(ShownFrame& frame, std::vector<PixelRect>& changed, double now) {
    if (now >= until_) {
        if (drawn_.empty()) return;
        frame.restore(drawn_);
        changed.push_back(drawn_);
        drawn_ = {};
        return;
    }
    // What the screen changed may have been drawn over the note.
    if (!fresh_ && changed.empty()) return;
    fresh_ = false;
    const Font& font = vgaFont8x16();
    // The cap ends the box at the frame's right edge: on a 320-pixel frame, 40 characters want 328
    // pixels, get 312 and are cut off.
    const int width = std::min(frame.width() - margin, static_cast<int>(text_.size()) * 8 + 2 * padding);
    const int height = std::min(frame.height() - margin, font.height + 2 * padding);
    if (!drawn_.empty()) frame.restore(drawn_);
    if (width <= 0 || height <= 0) return;
    const PixelRect area{margin, margin, width, height};
    std::vector<std::uint32_t>& pixels = frame.pixelsToDrawOver();
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const int glyphX = x - padding, glyphY = y - padding;
            bool lit = false;
            if (glyphX >= 0 && glyphY >= 0 && glyphY < font.height && glyphX / 8 < static_cast<int>(text_.size())) {
                const std::uint8_t row =
                    font.glyph(static_cast<unsigned char>(text_[static_cast<std::size_t>(glyphX / 8)]))[glyphY];
                // The highest bit is the leftmost pixel: glyphX 10 is the second character's
                // column 2, mask 0x20.
                lit = (row & (0x80 >> (glyphX % 8))) != 0;
            }
            pixels[static_cast<std::size_t>(area.y + y) * static_cast<std::size_t>(frame.width()) +
                   static_cast<std::size_t>(area.x + x)] = lit ? ink : background;
        }
    }
    // A shorter text must also repaint what the longer one before it covered: widths 104 and then
    // 72 report 104.
    const PixelRect covered{std::min(area.x, drawn_.empty() ? area.x : drawn_.x), area.y,
                            std::max(area.width, drawn_.width), std::max(area.height, drawn_.height)};
    drawn_ = area;
    changed.push_back(covered);
}

}  // namespace froze
