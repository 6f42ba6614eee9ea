/*
 * Reduces a full-colour picture to palette indices by ordered dithering. For each pixel it tries
 * every pair of palette colours, keeps the pair and mixing level with the smallest error, and lets
 * the pixel's place in an 8 x 8 pattern decide which of the two is written.
 */
#include "canvas.h"

#include <algorithm>
#include <cmath>

namespace froze::pictures {

namespace {

// A weighted squared distance in which green counts most; no root is needed, as the errors are
// only compared and added.
float distance(Colour a, Colour b) {
    const Colour d = a - b;
    return 0.30f * d.r * d.r + 0.50f * d.g * d.g + 0.20f * d.b * d.b;
}

Colour clamped(Colour c) {
    return {std::clamp(c.r, 0.0f, 255.0f), std::clamp(c.g, 0.0f, 255.0f), std::clamp(c.b, 0.0f, 255.0f)};
}

// Bayer threshold matrix, 0..63.
int threshold(int x, int y) {
    // The lowest coordinate bits set the highest result bits, which spreads neighbours far apart:
    // (0,0) gives 0, (1,0) gives 32, (1,1) gives 16 and (0,1) gives 48.
    int value = 0;
    for (int bit = 0; bit < 3; ++bit) {
        const int xb = (x >> bit) & 1, yb = (y >> bit) & 1;
        value |= ((xb ^ yb) << (5 - 2 * bit)) | (yb << (4 - 2 * bit));
    }
    return value;
}

constexpr int levels = 64;
// Mixing two far-apart colours gives a coarse pattern; prefer near pairs, less so for sparse mixes
// so that gradients fade in smoothly.
constexpr float pairPenalty = 0.04f;

}  // namespace

std::vector<std::uint8_t> Canvas::reduce(const Palette& palette) const {
    std::vector<std::uint8_t> out(pixels_.size());
    for (int y = 0; y < height_; ++y) {
        for (int x = 0; x < width_; ++x) {
            const Colour c = clamped(pixels_[index(x, y)]);
            float best = 1e30f;
            std::size_t lower = 0, upper = 0;
            int bestLevel = 0;
            for (std::size_t i = 0; i < palette.size(); ++i) {
                for (std::size_t j = i; j < palette.size(); ++j) {
                    const Colour d = palette[j] - palette[i];
                    const float length = d.r * d.r + d.g * d.g + d.b * d.b;
                    int level = 0;
                    // When i equals j, or two entries are alike, there is no line to project on;
                    // level 0 stands for the plain colour.
                    if (length > 0) {
                        const Colour e = c - palette[i];
                        const float t = std::clamp((e.r * d.r + e.g * d.g + e.b * d.b) / length, 0.0f, 1.0f);
                        level = static_cast<int>(std::lround(t * levels));
                    }
                    const float t = static_cast<float>(level) / levels;
                    float error = distance(c, mix(palette[i], palette[j], t));
                    // The factor 4t(1 - t) is 0 for a pure colour and 1 for an even mix.
                    error += pairPenalty * 4 * t * (1 - t) * distance(palette[i], palette[j]);
                    if (error < best) {
                        best = error;
                        lower = i;
                        upper = j;
                        bestLevel = level;
                    }
                }
            }
            // Thresholds run from 0 to 63, so level 0 never picks upper, level 64 always does, and
            // level 16 does at 16 of 64 places.
            out[index(x, y)] = static_cast<std::uint8_t>(threshold(x, y) < bestLevel ? upper : lower);
        }
    }
    return out;
}

}  // namespace froze::pictures
