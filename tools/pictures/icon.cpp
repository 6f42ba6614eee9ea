#include "icon.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace froze::pictures {

namespace {

// Corners round off by this share of the icon's width: enough to read as a tile at 16 px
// without eating into the letter.
constexpr float cornerShare = 0.17f;

float real(int value) { return static_cast<float>(value); }

// How much of source span [from, from + 1) of an output pixel falls into source pixel `index`.
float overlap(int from, float scale, int index) {
    const float start = real(from) * scale, end = real(from + 1) * scale;
    return std::max(0.0f, std::min(end, real(index + 1)) - std::max(start, real(index)));
}

// Area average: each output pixel is the mean of the source area it covers.
Colour averaged(const Canvas& canvas, float scale, int x, int y) {
    Colour sum;
    float weight = 0;
    const int x0 = static_cast<int>(std::floor(real(x) * scale)), x1 = static_cast<int>(std::ceil(real(x + 1) * scale));
    const int y0 = static_cast<int>(std::floor(real(y) * scale)), y1 = static_cast<int>(std::ceil(real(y + 1) * scale));
    for (int sy = y0; sy < y1; ++sy) {
        const float wy = overlap(y, scale, sy);
        for (int sx = x0; sx < x1; ++sx) {
            const float w = wy * overlap(x, scale, sx);
            if (w <= 0) continue;
            sum = sum + canvas.at(sx, sy) * w;
            weight += w;
        }
    }
    return weight > 0 ? sum * (1 / weight) : sum;
}

// Share of pixel (x, y) inside a rounded square of side `side`, from 4 x 4 samples.
float roundedSquareCoverage(int x, int y, int side) {
    const float length = real(side);
    const float radius = std::max(1.5f, length * cornerShare);
    int hits = 0;
    for (int sy = 0; sy < 4; ++sy)
        for (int sx = 0; sx < 4; ++sx) {
            const float px = real(x) + (real(sx) + 0.5f) / 4, py = real(y) + (real(sy) + 0.5f) / 4;
            const float cx = std::clamp(px, radius, length - radius), cy = std::clamp(py, radius, length - radius);
            hits += std::hypot(px - cx, py - cy) <= radius;
        }
    return real(hits) / 16.0f;
}

std::uint8_t channel(float value) { return static_cast<std::uint8_t>(std::lround(std::clamp(value, 0.0f, 255.0f))); }

}  // namespace

Icon makeIcon(const Canvas& canvas, int crop, int artSize, int size) {
    if (artSize <= 0 || crop <= 0 || crop > std::min(canvas.width(), canvas.height()) || artSize > size)
        throw std::invalid_argument("the crop must be within the picture and the art within the icon");
    const auto side = static_cast<std::size_t>(size);
    Icon icon{size, std::vector<std::uint8_t>(side * side * 4, 0)};
    const float scale = real(crop) / real(artSize);
    const int offset = (size - artSize) / 2;
    for (int y = 0; y < artSize; ++y)
        for (int x = 0; x < artSize; ++x) {
            const Colour c = averaged(canvas, scale, x, y);
            const std::size_t at = static_cast<std::size_t>(y + offset) * side + static_cast<std::size_t>(x + offset);
            std::uint8_t* pixel = &icon.rgba[at * 4];
            pixel[0] = channel(c.r);
            pixel[1] = channel(c.g);
            pixel[2] = channel(c.b);
            pixel[3] = channel(255 * roundedSquareCoverage(x, y, artSize));
        }
    return icon;
}

Icon onBackground(const Icon& icon, std::array<std::uint8_t, 3> background) {
    Icon filled = icon;
    for (std::size_t at = 0; at < filled.rgba.size(); at += 4) {
        const float alpha = real(filled.rgba[at + 3]) / 255;
        for (std::size_t c = 0; c < 3; ++c)
            filled.rgba[at + c] = channel(real(filled.rgba[at + c]) * alpha + real(background[c]) * (1 - alpha));
        filled.rgba[at + 3] = 255;
    }
    return filled;
}

}  // namespace froze::pictures
