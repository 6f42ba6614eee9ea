/*
 * Holds the colour arithmetic and the drawing surface for pictures that end up in 16 colours.
 * Drawing works on float components that may leave 0..255, and reduce() clamps them only when it
 * turns the pixels into palette indices.
 */
#pragma once
#include <array>
#include <cstdint>
#include <vector>

namespace froze::pictures {

struct Colour {
    float r = 0, g = 0, b = 0;
};

inline Colour operator+(Colour a, Colour b) { return {a.r + b.r, a.g + b.g, a.b + b.b}; }
inline Colour operator-(Colour a, Colour b) { return {a.r - b.r, a.g - b.g, a.b - b.b}; }
inline Colour operator*(Colour a, float k) { return {a.r * k, a.g * k, a.b * k}; }
// t = 0 gives a and t = 1 gives b; from 100 to 200, t = 0.25 gives 125.
inline Colour mix(Colour a, Colour b, float t) { return a + (b - a) * t; }

using Palette = std::array<Colour, 16>;

// A full-colour picture that is drawn on first and then reduced to the 16-colour palette.
class Canvas {
public:
    Canvas(int width, int height)
        : width_(width), height_(height), pixels_(static_cast<std::size_t>(width) * static_cast<std::size_t>(height)) {}
    int width() const { return width_; }
    int height() const { return height_; }
    bool contains(int x, int y) const { return x >= 0 && y >= 0 && x < width_ && y < height_; }
    // Does no bounds check, unlike set, blend and add, which skip points outside the picture so
    // that shapes may overhang its edges.
    Colour& at(int x, int y) { return pixels_[index(x, y)]; }
    Colour at(int x, int y) const { return pixels_[index(x, y)]; }
    void set(int x, int y, Colour c) {
        if (contains(x, y)) at(x, y) = c;
    }
    void blend(int x, int y, Colour c, float coverage) {
        if (contains(x, y)) at(x, y) = mix(at(x, y), c, coverage);
    }
    void add(int x, int y, Colour c) {
        if (contains(x, y)) at(x, y) = at(x, y) + c;
    }

    // Ordered dithering between the pair of palette colours that best mixes to each pixel.
    std::vector<std::uint8_t> reduce(const Palette& palette) const;

private:
    std::size_t index(int x, int y) const {
        // Rows lie one after another: at width 10, (3, 2) is pixel 23.
        return static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) + static_cast<std::size_t>(x);
    }

    int width_, height_;
    std::vector<Colour> pixels_;
};

}  // namespace froze::pictures
