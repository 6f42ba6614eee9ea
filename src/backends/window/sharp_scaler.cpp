/*
 * Enlarges a frame to the window's picture size with narrow blended edges between its pixels.
 * Preparing works out, once per layout, which two frame columns and rows each window pixel draws
 * on and how much the second one counts. Scaling then just looks these up, blending across two
 * frame rows and then between the results, so it must follow a prepare for the same frame size and
 * layout.
 */
#include "backends/window/sharp_scaler.h"

#include <algorithm>
#include <cmath>

namespace froze {

namespace {

// Blends two colours, `weight` (0 to 256) of the second: red and blue in one word, green apart.
std::uint32_t blend(std::uint32_t a, std::uint32_t b, std::uint32_t weight) {
    if (weight == 0 || a == b) return a;
    const std::uint32_t keep = 256 - weight;
    // The weights add up to 256, so each product sum stays within 16 bits: blue cannot reach red,
    // and red still fits the word. Black to 255 at weight 64 gives 16320 >> 8 = 63.
    const std::uint32_t redBlue = ((a & 0xFF00FFu) * keep + (b & 0xFF00FFu) * weight) >> 8 & 0xFF00FFu;
    const std::uint32_t green = ((a & 0xFF00u) * keep + (b & 0xFF00u) * weight) >> 8 & 0xFF00u;
    return 0xFF000000u | redBlue | green;
}

}  // namespace

// `frameSize` and `factor` must be at least 1 when there are pixels to fill; a `pictureSize` of 0
// or less gives an empty list.
std::vector<SharpScaler::Tap> SharpScaler::taps(int frameSize, int factor, int pictureSize) {
    std::vector<Tap> result(static_cast<std::size_t>(std::max(pictureSize, 0)));
    const int enlargedSize = frameSize * factor;
    const double scale = static_cast<double>(pictureSize) / enlargedSize;
    for (int position = 0; position < pictureSize; ++position) {
        // The pixel's centre in the enlarged picture, between the two enlarged pixels it blends.
        const double sample = (position + 0.5) / scale - 0.5;
        const double below = std::floor(sample);
        const int left = static_cast<int>(below);
        Tap& tap = result[static_cast<std::size_t>(position)];
        tap.first = std::clamp(left, 0, enlargedSize - 1) / factor;
        tap.second = std::clamp(left + 1, 0, enlargedSize - 1) / factor;
        // Blending happens only where the two enlarged pixels come from different frame pixels.
        // With 320 columns, factor 3 and 1000 window pixels, position 3 samples at 2.86, between
        // enlarged pixels 2 and 3: frame columns 0 and 1, weight 220. Position 1 samples at 0.94,
        // inside column 0, and gets weight 0.
        tap.weight = tap.first == tap.second ? 0 : static_cast<std::uint32_t>(std::lround((sample - below) * 256.0));
    }
    return result;
}

void SharpScaler::prepare(int frameWidth, int frameHeight, const PictureLayout& layout) {
    frameWidth_ = frameWidth;
    picture_ = layout.picture;
    columns_ = taps(frameWidth, layout.factorX, layout.picture.width);
    rows_ = taps(frameHeight, layout.factorY, layout.picture.height);
}

void SharpScaler::scale(const std::uint32_t* frame, const PixelRect& area, std::uint32_t* target,
                        std::size_t pitch) const {
    const auto frameRow = [&](int row) {
        return frame + static_cast<std::size_t>(row) * static_cast<std::size_t>(frameWidth_);
    };
    for (int y = area.y; y < area.y + area.height; ++y) {
        // The taps count from the picture's corner, while `area` and `target` count from the
        // window's; an area reaching outside the picture would index past the taps.
        const Tap& row = rows_[static_cast<std::size_t>(y - picture_.y)];
        const std::uint32_t* upper = frameRow(row.first);
        const std::uint32_t* lower = frameRow(row.second);
        std::uint32_t* out = target + static_cast<std::size_t>(y) * pitch;
        for (int x = area.x; x < area.x + area.width; ++x) {
            const Tap& column = columns_[static_cast<std::size_t>(x - picture_.x)];
            const auto first = static_cast<std::size_t>(column.first), second = static_cast<std::size_t>(column.second);
            const std::uint32_t top = blend(upper[first], upper[second], column.weight);
            const std::uint32_t bottom = blend(lower[first], lower[second], column.weight);
            out[x] = blend(top, bottom, row.weight);
        }
    }
}

}  // namespace froze
