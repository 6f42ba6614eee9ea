#pragma once
#include <array>
#include <cstdint>
#include <vector>

#include "backends/present/pixel_rect.h"
#include "machine/screen.h"

namespace froze {

// The picture a window or a page shows, at the screen's own size in 32-bit colour, and the
// rectangles that changed when it takes a new one. The game redraws its whole screen on every
// pass, so the screen's version moves far more often than the picture does, and between two
// frames only a flake or a target has moved: this tells real changes apart, cheaply.
class ShownFrame {
public:
    // How a pixel holds its colour: the number 0xAARRGGBB (the window's), or the bytes red,
    // green, blue and alpha in that order in memory, as a canvas takes them (the page's).
    enum class Layout { argb, rgbaBytes };

    explicit ShownFrame(Layout layout = Layout::argb) : layout_(layout) {}

    // More separate changes than this are sent as the one rectangle around them all.
    static constexpr std::size_t maxRects = 16;

    // Whether `screen` may show something that was not taken: nothing was, or it changed since.
    bool behind(const Screen& screen) const { return !taken_ || screen.version() != version_; }
    // Takes the screen's picture. Returns what differs from the picture taken before: nothing, a
    // few rectangles, or the whole picture after a change of size or palette.
    std::vector<PixelRect> take(const Screen& screen);
    // The same from the screen's attributes (`width` x `height`) and palette.
    std::vector<PixelRect> take(const std::vector<std::uint8_t>& attributes, int width, int height,
                                const std::array<PaletteColour, 256>& palette);
    // Whether a picture of this size through this palette was taken last.
    bool shows(int width, int height, const std::array<PaletteColour, 256>& palette) const;

    int width() const { return width_; }
    int height() const { return height_; }
    const std::vector<std::uint32_t>& pixels() const { return pixels_; }
    // For what the window draws over the picture (a note), never into the screen: the next
    // take() only renews the pixels whose screen changed, and restore() the rest.
    std::vector<std::uint32_t>& pixelsToDrawOver() { return pixels_; }
    // The screen's picture again in `area`, where something was drawn over it.
    void restore(const PixelRect& area);

private:
    Layout layout_;
    int width_ = 0, height_ = 0;
    std::array<std::uint32_t, 256> colours_{};
    std::vector<std::uint8_t> attributes_;
    std::vector<std::uint32_t> pixels_;
    bool taken_ = false;
    std::uint64_t version_ = 0;
    std::vector<std::uint16_t> cells_;  // the text screen's characters and attributes
    std::vector<std::uint16_t> freshCells_;
    std::vector<std::uint8_t> freshAttributes_;
};

}  // namespace froze
