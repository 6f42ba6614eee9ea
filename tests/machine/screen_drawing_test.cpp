/*
 * Checks the pixel drawing of Screen: points, boxes, circles, fills and palette entries. A test
 * sets a mode, draws, and then scans the whole screen for one attribute, either counting its
 * pixels or finding the rectangle they span. Circles and fills take their colour from
 * setTextColour, so that call has to come before them, whereas points and boxes are given theirs.
 * The version number serves to show that a call changed nothing.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "machine/screen.h"

namespace froze {
namespace {

Screen screenInMode(int mode) {
    Screen screen;
    screen.setMode(mode);
    return screen;
}

// Each comparison adds 0 or 1, so the result is the number of pixels with exactly this attribute.
int countPixels(const Screen& screen, int attribute) {
    int count = 0;
    for (int y = 0; y < screen.pixelHeight(); ++y)
        for (int x = 0; x < screen.pixelWidth(); ++x) count += screen.pixel(x, y) == attribute;
    return count;
}

// The limits start out reversed, so the first matching pixel replaces all four. If none matches,
// left stays greater than right.
struct Extent {
    int left = 1 << 30, right = -(1 << 30), top = 1 << 30, bottom = -(1 << 30);
};

Extent extentOf(const Screen& screen, int attribute) {
    Extent e;
    for (int y = 0; y < screen.pixelHeight(); ++y) {
        for (int x = 0; x < screen.pixelWidth(); ++x) {
            if (screen.pixel(x, y) != attribute) continue;
            e.left = std::min(e.left, x);
            e.right = std::max(e.right, x);
            e.top = std::min(e.top, y);
            e.bottom = std::max(e.bottom, y);
        }
    }
    return e;
}

TEST(ScreenDrawing, PixelsOffTheScreenAreIgnored) {
    Screen screen = screenInMode(12);
    const auto before = screen.version();
    // The last pair is so far out that row times width does not fit in a 32-bit int, so the range
    // must be checked before an index is worked out.
    for (const auto& [x, y] : {std::pair{-1, 0}, {640, 0}, {0, -1}, {0, 480}, {1 << 30, -(1 << 30)}})
        screen.plotPixel(x, y, 15);
    EXPECT_EQ(screen.version(), before);
    EXPECT_EQ(countPixels(screen, 15), 0);
    screen.plotPixel(639, 479, 15);
    EXPECT_EQ(screen.pixel(639, 479), 15);
    EXPECT_GT(screen.version(), before);
}

TEST(ScreenDrawing, BoxesIncludeBothCornersInEitherOrderAndAreClipped) {
    Screen screen = screenInMode(13);
    // Columns 10 to 12 and rows 5 to 7, both ends included, give 3 by 3 pixels.
    screen.drawFilledBox(12, 7, 10, 5, 200);
    EXPECT_EQ(countPixels(screen, 200), 3 * 3);
    EXPECT_EQ(screen.pixel(10, 5), 200);
    EXPECT_EQ(screen.pixel(12, 7), 200);

    // Clipped to columns 0 to 5 and rows 190 to 199, which makes 6 by 10 pixels. The next box lies
    // wholly outside and must not be pulled in to the edge.
    screen.drawFilledBox(-50, 190, 5, 100000, 77);
    EXPECT_EQ(countPixels(screen, 77), 6 * 10);
    screen.drawFilledBox(-10, -10, -1, -1, 78);
    EXPECT_EQ(countPixels(screen, 78), 0);
}

TEST(ScreenDrawing, CircleOutlineHasTheRadiusAndIsRoundOnTheSquarePixels) {
    struct Case {
        double radius;
        int reach;
    };
    // The reach is the radius rounded to the nearest pixel: 10.4 gives 10 and 10.6 gives 11.
    // Radius 0 still paints the centre, which the other outlines leave empty.
    for (const Case& c : {Case{0, 0}, Case{10, 10}, Case{10.4, 10}, Case{10.6, 11}, Case{30, 30}}) {
        Screen screen = screenInMode(12);
        screen.setTextColour(9);
        screen.drawCircle(320, 240, c.radius);
        const Extent e = extentOf(screen, 9);
        EXPECT_EQ(e.left, 320 - c.reach) << c.radius;
        EXPECT_EQ(e.right, 320 + c.reach) << c.radius;
        EXPECT_EQ(e.top, 240 - c.reach) << c.radius;
        EXPECT_EQ(e.bottom, 240 + c.reach) << c.radius;
        EXPECT_EQ(screen.pixel(320, 240), c.radius == 0 ? 9 : 0) << c.radius;
    }
}

TEST(ScreenDrawing, CircleOnTheTallPixelsOfMode13IsSquashed) {
    Screen screen = screenInMode(13);
    screen.setTextColour(40);
    screen.drawCircle(160, 100, 60);
    const Extent e = extentOf(screen, 40);
    EXPECT_EQ(e.right - 160, 60);
    // 320 by 200 pixels on a 4:3 picture are 1.2 times as tall as wide, so a radius of 60 columns
    // spans 60 / 1.2 = 50 rows.
    EXPECT_EQ(e.bottom - 100, 50);
}

TEST(ScreenDrawing, AFilledCircleIsClosedAndHasTheAreaOfItsRadius) {
    for (double radius = 1.5; radius <= 60.0; radius += 0.5) {
        Screen screen = screenInMode(12);
        screen.setTextColour(7);
        screen.drawCircle(100, 100, radius);
        screen.floodFill(100, 100);
        const Extent e = extentOf(screen, 7);
        // Through a gap in the outline the fill would spread over the screen and widen the extent
        // far beyond twice the rounded radius.
        ASSERT_EQ(e.right - e.left, 2 * std::lround(radius)) << radius;  // nothing leaked out
        const double area = std::numbers::pi * radius * radius;
        // The allowance is about one pixel along the circumference: at radius 10 the area is 314
        // and the count may be off by about 67.
        EXPECT_NEAR(countPixels(screen, 7), area, 2.0 * std::numbers::pi * radius + 4) << radius;
    }
}

TEST(ScreenDrawing, AFillStopsAtAnEarlierShapeOfTheSameColour) {
    Screen screen = screenInMode(12);
    screen.setTextColour(8);
    screen.drawCircle(200, 60, 30);
    screen.floodFill(200, 60);
    const int first = countPixels(screen, 8);
    screen.drawCircle(150, 55, 25);
    // Starts inside the second circle but outside the first, which reaches left to column 170 and
    // so cuts into the second. The fill must treat the first shape's pixels as border.
    screen.floodFill(140, 55);
    EXPECT_EQ(screen.pixel(140, 55), 8);
    EXPECT_EQ(screen.pixel(0, 0), 0);
    EXPECT_EQ(screen.pixel(200, 100), 0);
    // A radius of 26 instead of 25 leaves room for the outline's own pixels.
    EXPECT_LT(countPixels(screen, 8), first + static_cast<int>(std::numbers::pi * 26 * 26));
}

TEST(ScreenDrawing, AFillPaintsOverOtherColoursAndStartsOnlyInsideARegion) {
    Screen screen = screenInMode(12);
    screen.drawFilledBox(0, 0, 639, 479, 3);
    screen.setTextColour(5);
    screen.drawFilledBox(10, 10, 20, 20, 5);
    const auto before = screen.version();
    screen.floodFill(15, 15);  // on a border pixel
    screen.floodFill(-1, 15);
    screen.floodFill(640, 480);
    EXPECT_EQ(screen.version(), before);
    EXPECT_EQ(countPixels(screen, 3), 640 * 480 - 11 * 11);

    // The whole screen in one fill: no recursion to run out of stack.
    screen.floodFill(600, 400);
    EXPECT_EQ(countPixels(screen, 5), 640 * 480);
}

TEST(ScreenPalette, ColourPacksBlueGreenRed) {
    Screen screen = screenInMode(13);
    // Red is the lowest byte, then green, then blue, while PaletteColour lists red first: 65536 +
    // 8192 + 63 becomes {63, 32, 1}.
    screen.setPaletteEntry(200, 1 * 65536 + 32 * 256 + 63);
    EXPECT_EQ(screen.palette()[200], (PaletteColour{63, 32, 1}));
    Screen text;
    text.setPaletteEntry(15, 63 * 65536);
    EXPECT_EQ(text.palette()[15], (PaletteColour{0, 0, 63}));
}

}  // namespace
}  // namespace froze
