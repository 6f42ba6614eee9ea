/*
 * Turns a screen into 32-bit pixels and works out which rectangles differ from the picture taken
 * before. A screen passes through ever dearer checks: its version, then in text mode its cells,
 * and last its drawn attributes, compared row by row. The attributes and colours kept from one
 * take are what the next is compared with, and restoring an area rebuilds its pixels from them. An
 * empty result means there is nothing new to send.
 */
#include "backends/present/shown_frame.h"

#include <algorithm>
#include <cstring>

#include "capture/indexed_picture.h"

namespace froze {

namespace {

// Only the low six bits of each component count, so palettes that differ above them give equal
// colours.
std::array<std::uint32_t, 256> coloursOf(const std::array<PaletteColour, 256>& palette, ShownFrame::Layout layout) {
    std::array<std::uint32_t, 256> colours{};
    for (std::size_t i = 0; i < colours.size(); ++i) {
        const auto red = static_cast<std::uint8_t>(dacTo8Bit(palette[i].red & 63));
        const auto green = static_cast<std::uint8_t>(dacTo8Bit(palette[i].green & 63));
        const auto blue = static_cast<std::uint8_t>(dacTo8Bit(palette[i].blue & 63));
        if (layout == ShownFrame::Layout::argb) {
            colours[i] = 0xFF000000u | static_cast<std::uint32_t>(red) << 16 | static_cast<std::uint32_t>(green) << 8 |
                         static_cast<std::uint32_t>(blue);
        } else {
            // Copying bytes fixes their order in memory whatever the host's byte order, which
            // shifting into a number would not.
            const std::array<std::uint8_t, 4> bytes{red, green, blue, 255};
            std::memcpy(&colours[i], bytes.data(), bytes.size());
        }
    }
    return colours;
}

// Needs at least one rectangle, as it starts from the first.
PixelRect around(const std::vector<PixelRect>& rects) {
    int left = rects.front().x, top = rects.front().y;
    int right = left + rects.front().width, bottom = top + rects.front().height;
    for (const PixelRect& rect : rects) {
        left = std::min(left, rect.x);
        top = std::min(top, rect.y);
        right = std::max(right, rect.x + rect.width);
        bottom = std::max(bottom, rect.y + rect.height);
    }
    return PixelRect{left, top, right - left, bottom - top};
}

}  // namespace

void ShownFrame::restore(const PixelRect& area) {
    // Clipped to the picture, so an area partly or wholly outside it is harmless: x -5 with width
    // 20 restores columns 0 to 14.
    const int left = std::max(area.x, 0), right = std::min(area.x + area.width, width_);
    const int top = std::max(area.y, 0), bottom = std::min(area.y + area.height, height_);
    for (int y = top; y < bottom; ++y) {
        for (int x = left; x < right; ++x) {
            const std::size_t i =
                static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) + static_cast<std::size_t>(x);
            pixels_[i] = colours_[attributes_[i]];
        }
    }
}

std::vector<PixelRect> ShownFrame::take(const Screen& screen) {
    if (!behind(screen)) return {};
    // Noted before the comparison, so a redraw that changed nothing is not compared again until
    // the version moves.
    taken_ = true;
    version_ = screen.version();
    // The text screen is compared by its cells, which are far cheaper than its drawn pixels.
    if (screen.mode() == 0) {
        freshCells_.clear();
        for (int row = 1; row <= screen.rows(); ++row) {
            for (int column = 1; column <= screen.columns(); ++column) {
                const TextCell& cell = screen.cell(row, column);
                // Character 65 with attribute 7 becomes 0x4107.
                freshCells_.push_back(static_cast<std::uint16_t>(cell.character << 8 | cell.attribute));
            }
        }
        // Equal cells can still look different after a change of size or palette, so both must
        // match too.
        if (freshCells_ == cells_ && shows(screen.pixelWidth(), screen.pixelHeight(), screen.palette())) return {};
        cells_.swap(freshCells_);
    } else {
        // With no cells kept, the first text screen after a graphics mode cannot pass for
        // unchanged.
        cells_.clear();
    }
    screen.renderAttributes(freshAttributes_);
    return take(freshAttributes_, screen.pixelWidth(), screen.pixelHeight(), screen.palette());
}

bool ShownFrame::shows(int width, int height, const std::array<PaletteColour, 256>& palette) const {
    return width == width_ && height == height_ && coloursOf(palette, layout_) == colours_;
}

std::vector<PixelRect> ShownFrame::take(const std::vector<std::uint8_t>& attributes, int width, int height,
                                        const std::array<PaletteColour, 256>& palette) {
    const auto count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    if (width <= 0 || height <= 0 || attributes.size() != count) return {};
    const std::array<std::uint32_t, 256> colours = coloursOf(palette, layout_);
    const auto rowLength = static_cast<std::size_t>(width);
    std::vector<PixelRect> changed;
    // The size starts at 0 x 0, so the first picture comes through here and is sent whole.
    if (width != width_ || height != height_ || colours != colours_) {
        width_ = width;
        height_ = height;
        colours_ = colours;
        attributes_ = attributes;
        pixels_.resize(count);
        for (std::size_t i = 0; i < count; ++i) pixels_[i] = colours_[attributes_[i]];
        changed.push_back(PixelRect{0, 0, width, height});
        return changed;
    }
    // Rows that changed, in bands of neighbouring rows, each as wide as its changes.
    for (int y = 0; y < height; ++y) {
        const std::size_t start = static_cast<std::size_t>(y) * rowLength;
        const std::uint8_t* fresh = attributes.data() + start;
        std::uint8_t* shown = attributes_.data() + start;
        // Past this check some pixel differs, which is what stops the two unbounded searches
        // below.
        if (std::memcmp(fresh, shown, rowLength) == 0) continue;
        std::size_t first = 0, last = rowLength - 1;
        while (fresh[first] == shown[first]) ++first;
        while (fresh[last] == shown[last]) --last;
        for (std::size_t x = first; x <= last; ++x) {
            shown[x] = fresh[x];
            pixels_[start + x] = colours_[fresh[x]];
        }
        const int left = static_cast<int>(first), right = static_cast<int>(last) + 1;
        PixelRect* band = changed.empty() ? nullptr : &changed.back();
        if (band != nullptr && band->y + band->height == y) {
            // Taken before the band's x moves, since its right edge depends on it. Columns 10 to
            // 19 in row 5 and 30 to 34 in row 6 join as x 10, y 5, width 25, height 2.
            const int bandRight = std::max(band->x + band->width, right);
            band->x = std::min(band->x, left);
            band->width = bandRight - band->x;
            ++band->height;
        } else {
            changed.push_back(PixelRect{left, y, right - left, 1});
        }
    }
    if (changed.size() > maxRects) changed = {around(changed)};
    return changed;
}

}  // namespace froze
