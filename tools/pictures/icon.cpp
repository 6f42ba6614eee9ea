#include "icon.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace froze::pictures {

namespace {

// Corners round off by this share of the icon's width: enough to read as a tile at 16 px
// without eating into the letter.
constexpr float cornerShare = 0.17f;

// How much of source span [from, from + 1) of an output pixel falls into source pixel `index`.
float overlap(float from, float scale, int index) {
    const float start = from * scale, end = (from + 1) * scale;
    return std::max(0.0f, std::min(end, float(index + 1)) - std::max(start, float(index)));
}

// Area average: each output pixel is the mean of the source area it covers.
Colour averaged(const Canvas& canvas, float scale, int x, int y) {
    Colour sum;
    float weight = 0;
    const int x0 = int(std::floor(x * scale)), x1 = int(std::ceil((x + 1) * scale));
    const int y0 = int(std::floor(y * scale)), y1 = int(std::ceil((y + 1) * scale));
    for (int sy = y0; sy < y1; ++sy) {
        const float wy = overlap(float(y), scale, sy);
        for (int sx = x0; sx < x1; ++sx) {
            const float w = wy * overlap(float(x), scale, sx);
            if (w <= 0) continue;
            sum = sum + canvas.at(sx, sy) * w;
            weight += w;
        }
    }
    return weight > 0 ? sum * (1 / weight) : sum;
}

// Share of pixel (x, y) inside a rounded square of side `side`, from 4 x 4 samples.
float roundedSquareCoverage(int x, int y, int side) {
    const float radius = std::max(1.5f, side * cornerShare);
    int hits = 0;
    for (int sy = 0; sy < 4; ++sy)
        for (int sx = 0; sx < 4; ++sx) {
            const float px = x + (sx + 0.5f) / 4, py = y + (sy + 0.5f) / 4;
            const float cx = std::clamp(px, radius, side - radius), cy = std::clamp(py, radius, side - radius);
            hits += std::hypot(px - cx, py - cy) <= radius;
        }
    return hits / 16.0f;
}

std::uint8_t channel(float value) { return std::uint8_t(std::lround(std::clamp(value, 0.0f, 255.0f))); }

}  // namespace

Icon makeIcon(const Canvas& canvas, int crop, int artSize, int size) {
    if (artSize <= 0 || artSize > crop || crop > std::min(canvas.width(), canvas.height()) || artSize > size)
        throw std::invalid_argument("the art must be at most as large as its crop, the crop within the "
                                    "picture and the art within the icon");
    Icon icon{size, std::vector<std::uint8_t>(std::size_t(size) * size * 4, 0)};
    const float scale = float(crop) / artSize;
    const int offset = (size - artSize) / 2;
    for (int y = 0; y < artSize; ++y)
        for (int x = 0; x < artSize; ++x) {
            const Colour c = averaged(canvas, scale, x, y);
            std::uint8_t* pixel = &icon.rgba[(std::size_t(y + offset) * size + std::size_t(x + offset)) * 4];
            pixel[0] = channel(c.r);
            pixel[1] = channel(c.g);
            pixel[2] = channel(c.b);
            pixel[3] = channel(255 * roundedSquareCoverage(x, y, artSize));
        }
    return icon;
}

}  // namespace froze::pictures
