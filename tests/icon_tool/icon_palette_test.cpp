#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <stdexcept>

#include "icon_palette.h"

namespace froze::pictures {
namespace {

using Rgba = std::array<std::uint8_t, 4>;

void put(Icon& icon, int x, int y, Rgba colour) {
    std::copy(colour.begin(), colour.end(), &icon.rgba[(std::size_t(y) * std::size_t(icon.size) + std::size_t(x)) * 4]);
}

Rgba taken(const PaletteIcon& icon, int x, int y) {
    return icon.palette.at(icon.indices.at(std::size_t(y) * std::size_t(icon.size) + std::size_t(x)));
}

// The largest difference of a channel between two colours laid over black, and over white.
int shownDifference(Rgba a, Rgba b) {
    int worst = 0;
    for (const int background : {0, 255})
        for (std::size_t i = 0; i < 3; ++i) {
            const auto over = [background, i](Rgba c) { return (c[i] * c[3] + background * (255 - c[3])) / 255; };
            worst = std::max(worst, std::abs(over(a) - over(b)));
        }
    return worst;
}

TEST(IconPalette, AnIconOfFewColoursKeepsEveryPixelExactly) {
    Icon icon{16, std::vector<std::uint8_t>(16 * 16 * 4, 0)};
    for (int y = 2; y < 14; ++y)
        for (int x = 2; x < 14; ++x) put(icon, x, y, x < 8 ? Rgba{20, 90, 200, 255} : Rgba{250, 250, 250, 255});
    put(icon, 1, 8, {20, 90, 200, 128});
    const PaletteIcon indexed = paletteIcon(icon);
    ASSERT_EQ(indexed.palette.size(), 4u);
    EXPECT_EQ(indexed.indices.size(), 16u * 16u);
    // The entries that are not opaque first, so that PNG's tRNS chunk stays short.
    EXPECT_LT(indexed.palette[0][3], 255);
    EXPECT_LT(indexed.palette[1][3], 255);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            const std::uint8_t* p = &icon.rgba[(std::size_t(y) * 16 + std::size_t(x)) * 4];
            EXPECT_EQ(taken(indexed, x, y), (Rgba{p[0], p[1], p[2], p[3]})) << x << ", " << y;
        }
}

TEST(IconPalette, AnIconOfManyColoursGetsTheNearestOfTwoHundredAndFiftySix) {
    // 4096 colours of a smooth blend, on a transparent border edged with faint pixels.
    Icon icon{66, std::vector<std::uint8_t>(66 * 66 * 4, 0)};
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            put(icon, x + 1, y + 1, {std::uint8_t(x * 4), std::uint8_t(y * 4), std::uint8_t(255 - x * 2), 255});
    for (int i = 1; i < 65; ++i) put(icon, i, 0, {200, 200, 255, 8});
    const PaletteIcon indexed = paletteIcon(icon);
    EXPECT_LE(indexed.palette.size(), 256u);
    int worst = 0;
    long total = 0;
    for (int y = 0; y < 66; ++y)
        for (int x = 0; x < 66; ++x) {
            const std::uint8_t* p = &icon.rgba[(std::size_t(y) * 66 + std::size_t(x)) * 4];
            const Rgba original{p[0], p[1], p[2], p[3]};
            if (original[3] == 0) {
                EXPECT_EQ(taken(indexed, x, y)[3], 0) << "a transparent pixel shows at " << x << ", " << y;
            }
            const int difference = shownDifference(original, taken(indexed, x, y));
            worst = std::max(worst, difference);
            total += difference;
        }
    // 255 entries over the 64 x 64 blend are cells some 16 steps wide: about 8 off at worst.
    EXPECT_LE(worst, 12);
    EXPECT_LE(double(total) / (66 * 66), 6.0);
}

TEST(IconPalette, AFewerColouredPaletteKeepsToItsSizeAndTheNearest) {
    Icon icon{64, std::vector<std::uint8_t>(64 * 64 * 4, 0)};
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) put(icon, x, y, {std::uint8_t(x * 4), std::uint8_t(y * 4), 128, 255});
    const PaletteIcon indexed = paletteIcon(icon, 16);
    EXPECT_LE(indexed.palette.size(), 16u);
    EXPECT_GE(indexed.palette.size(), 12u) << "the colours it may have are used";
    int worst = 0;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            const std::uint8_t* p = &icon.rgba[(std::size_t(y) * 64 + std::size_t(x)) * 4];
            worst = std::max(worst, shownDifference({p[0], p[1], p[2], p[3]}, taken(indexed, x, y)));
        }
    // Sixteen cells over a 256-step square are some 64 steps wide: half of that off at worst.
    EXPECT_LE(worst, 48);
    EXPECT_THROW(paletteIcon(icon, 1), std::invalid_argument);
    EXPECT_THROW(paletteIcon(icon, 257), std::invalid_argument);
}

}  // namespace
}  // namespace froze::pictures
