#pragma once

namespace froze {

// A rectangle of pixels: of the screen, or of a window.
struct PixelRect {
    int x = 0, y = 0, width = 0, height = 0;
    bool empty() const { return width <= 0 || height <= 0; }
    bool operator==(const PixelRect&) const = default;
};

}  // namespace froze
