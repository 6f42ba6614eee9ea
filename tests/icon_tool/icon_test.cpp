#include <gtest/gtest.h>

#include <stdexcept>

#include "icon.h"

namespace froze::pictures {
namespace {

struct Rgba {
    int r, g, b, a;
};

Rgba pixel(const Icon& icon, int x, int y) {
    const std::uint8_t* p = &icon.rgba[(std::size_t(y) * std::size_t(icon.size) + std::size_t(x)) * 4];
    return {p[0], p[1], p[2], p[3]};
}

// Black and white columns, one pixel each, on a picture larger than the crop.
Canvas stripes() {
    Canvas canvas(40, 40);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x) canvas.set(x, y, x % 2 ? Colour{255, 255, 255} : Colour{0, 0, 0});
    return canvas;
}

TEST(Icon, AveragesTheCropDownAndRoundsOnlyTheCorners) {
    // 32 to 16: every pixel is one black and one white column; 24 to 16: three columns, 2:1 or 1:2.
    for (const int crop : {32, 24}) {
        SCOPED_TRACE(crop);
        const Icon icon = makeIcon(stripes(), crop, 16, 16);
        ASSERT_EQ(icon.rgba.size(), 16u * 16u * 4u);
        const Rgba centre = pixel(icon, 8, 8);
        EXPECT_EQ(centre.a, 255);
        EXPECT_NEAR(centre.r, 128, crop == 32 ? 1 : 43);
        EXPECT_EQ(centre.r, centre.g);
        EXPECT_LT(pixel(icon, 0, 0).a, 32) << "a corner is cut away";
        EXPECT_LT(pixel(icon, 15, 15).a, 32);
        EXPECT_EQ(pixel(icon, 8, 0).a, 255) << "the edges stay whole";
        EXPECT_EQ(pixel(icon, 0, 8).a, 255);
    }
}

TEST(Icon, SmallerArtSitsCentredOnATransparentBorder) {
    const Icon icon = makeIcon(stripes(), 22, 22, 24);
    for (int i = 0; i < 24; ++i) {
        EXPECT_EQ(pixel(icon, i, 0).a, 0) << i;
        EXPECT_EQ(pixel(icon, 23, i).a, 0) << i;
    }
    EXPECT_EQ(pixel(icon, 12, 1).a, 255);
    // Source column 0 (black) lands on icon column 1.
    EXPECT_EQ(pixel(icon, 1, 12).r, 0);
    EXPECT_EQ(pixel(icon, 2, 12).r, 255);
}

TEST(Icon, LargerArtThanItsCropTakesEachPixelAsABlock) {
    const Icon icon = makeIcon(stripes(), 20, 40, 40);
    for (int x = 4; x < 36; ++x) EXPECT_EQ(pixel(icon, x, 20).r, (x / 2) % 2 ? 255 : 0) << x;
}

TEST(Icon, OnABackgroundNothingIsTransparentAndTheArtStays) {
    const Icon icon = onBackground(makeIcon(stripes(), 22, 22, 24), {16, 16, 24});
    for (int i = 0; i < 24; ++i) EXPECT_EQ(pixel(icon, i, 0).a, 255) << i;
    // Art column 1 is white: where the corner cuts it the background shows through.
    const Rgba border = pixel(icon, 0, 12), corner = pixel(icon, 2, 1), art = pixel(icon, 2, 12);
    EXPECT_EQ(border.r, 16);
    EXPECT_EQ(border.b, 24);
    EXPECT_LT(corner.r, 128);
    EXPECT_GE(corner.r, 16);
    EXPECT_EQ(art.r, 255);
}

TEST(Icon, RefusesSizesThatDoNotFit) {
    const Canvas canvas = stripes();
    EXPECT_THROW(makeIcon(canvas, 41, 16, 16), std::invalid_argument);  // crop larger than the picture
    EXPECT_THROW(makeIcon(canvas, 16, 16, 12), std::invalid_argument);  // art larger than the icon
    EXPECT_THROW(makeIcon(canvas, 16, 0, 16), std::invalid_argument);
}

}  // namespace
}  // namespace froze::pictures
