#pragma once
#include <array>
#include <cstdint>
#include <vector>

#include "backends/window/picture_layout.h"
#include "machine/screen.h"

namespace froze {

// The picture a window shows, at the screen's own size in 32-bit colour (0xAARRGGBB), and the
// rectangles that changed when it takes a new one: the game redraws its whole screen on every
// pass, while between two frames only a flake or a target has moved.
class ShownFrame {
public:
    // More separate changes than this are sent as the one rectangle around them all.
    static constexpr std::size_t maxRects = 16;

    // Takes the screen's attributes (`width` x `height`) and palette. Returns what differs from
    // the picture taken before: nothing, a few rectangles, or the whole picture after a change of
    // size or palette.
    std::vector<PixelRect> take(const std::vector<std::uint8_t>& attributes, int width, int height,
                                const std::array<PaletteColour, 256>& palette);
    // Whether a picture of this size through this palette was taken last.
    bool shows(int width, int height, const std::array<PaletteColour, 256>& palette) const;

    int width() const { return width_; }
    int height() const { return height_; }
    const std::vector<std::uint32_t>& pixels() const { return pixels_; }

private:
    int width_ = 0, height_ = 0;
    std::array<std::uint32_t, 256> colours_{};
    std::vector<std::uint8_t> attributes_;
    std::vector<std::uint32_t> pixels_;
};

}  // namespace froze
