#include "backends/window/picture_layout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

namespace froze {
namespace {

TEST(PictureLayoutTest, PictureIsTheLargestCentred4By3Rectangle) {
    struct Case {
        int width, height;
        PixelRect expected;
    };
    const Case cases[] = {
        {1280, 960, {0, 0, 1280, 960}},           // exactly 4:3
        {1920, 1080, {240, 0, 1440, 1080}},       // bars at the sides
        {3840, 2160, {480, 0, 2880, 2160}},       // bars at the sides
        {7680, 4320, {960, 0, 5760, 4320}},       // bars at the sides
        {1000, 500, {167, 0, 666, 500}},          // bars at the sides
        {500, 700, {0, 162, 500, 375}},           // bars above and below
        {16000, 16000, {0, 2000, 16000, 12000}},  // bars above and below
        {321, 240, {0, 0, 320, 240}},             // a pixel too wide: the odd one stays at the right
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
        EXPECT_EQ(pictureRect(c.width, c.height), c.expected);
    }
}

// Every mode's screen, in windows from the smallest to full screen on an 8K display.
TEST(PictureLayoutTest, EveryModeIsEnlargedByTheNearestWholeFactors) {
    struct Case {
        int frameWidth, frameHeight;  // 640 x 480 graphics, 320 x 200 splash, 720 x 400 text
        int windowWidth, windowHeight;
        int factorX, factorY;
    };
    constexpr int noLimit = 1000;
    const Case cases[] = {
        {640, 480, 320, 240, 1, 1},  // the smallest window: shrunk linearly, never below factor 1
        {640, 480, 640, 480, 1, 1},    {640, 480, 1280, 960, 2, 2},   {640, 480, 1920, 1080, 2, 2},
        {640, 480, 3840, 2160, 5, 5},  // 4.5 rounds up
        {320, 200, 640, 480, 2, 2},    {320, 200, 1280, 960, 4, 5},   {320, 200, 1920, 1080, 5, 5},
        {320, 200, 3840, 2160, 9, 11}, {720, 400, 640, 480, 1, 1},    {720, 400, 1280, 960, 2, 2},
        {720, 400, 1920, 1080, 2, 3},  {720, 400, 7680, 4320, 8, 11},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.frameWidth << "x" << c.frameHeight << " in " << c.windowWidth << "x"
                                        << c.windowHeight);
        const PictureLayout layout =
            layoutPicture(c.frameWidth, c.frameHeight, c.windowWidth, c.windowHeight, noLimit, noLimit, false);
        EXPECT_EQ(layout.picture, pictureRect(c.windowWidth, c.windowHeight));
        EXPECT_EQ(layout.factorX, c.factorX);
        EXPECT_EQ(layout.factorY, c.factorY);
    }
}

// Whole pixels only: the largest whole factor that fits, centred and unblended; where none fits,
// or the screen is not 4:3, the picture fills as it would anyway (factor 0 below).
TEST(PictureLayoutTest, WholePixelsOnlyTakesTheLargestWholeFactorThatFits) {
    struct Case {
        int frameWidth, frameHeight;
        int windowWidth, windowHeight;
        int maxFactor;
        int factor;
        PixelRect picture;
    };
    const Case cases[] = {
        {640, 480, 1000, 800, 8, 1, {180, 160, 640, 480}},
        {640, 480, 1280, 960, 8, 2, {0, 0, 1280, 960}},
        {640, 480, 1279, 960, 8, 1, {319, 240, 640, 480}},  // a pixel short of 2 is 1
        {640, 480, 1920, 1080, 8, 2, {320, 60, 1280, 960}},
        {640, 480, 3840, 2160, 8, 4, {640, 120, 2560, 1920}},  // 4.5 fits 4 times
        {640, 480, 3840, 2160, 3, 3, {960, 360, 1920, 1440}},  // no more than the device takes
        {640, 480, 500, 400, 8, 0, {}},                        // no whole factor fits
        {720, 400, 1920, 1080, 8, 0, {}},                      // text's pixels are not square at 4:3
        {320, 200, 1920, 1080, 8, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.frameWidth << "x" << c.frameHeight << " in " << c.windowWidth << "x"
                                        << c.windowHeight);
        const PictureLayout whole =
            layoutPicture(c.frameWidth, c.frameHeight, c.windowWidth, c.windowHeight, c.maxFactor, c.maxFactor, true);
        const PictureLayout fill =
            layoutPicture(c.frameWidth, c.frameHeight, c.windowWidth, c.windowHeight, c.maxFactor, c.maxFactor, false);
        const PixelRect picture = c.factor != 0 ? c.picture : fill.picture;
        EXPECT_EQ(whole.picture, picture);
        EXPECT_EQ(whole.factorX, c.factor != 0 ? c.factor : fill.factorX);
        EXPECT_EQ(whole.factorY, c.factor != 0 ? c.factor : fill.factorY);
    }
}

TEST(PictureLayoutTest, FactorsStayWithinTheLimit) {
    const PictureLayout layout = layoutPicture(320, 200, 16000, 16000, 8, 6, false);
    EXPECT_EQ(layout.factorX, 8);
    EXPECT_EQ(layout.factorY, 6);
    EXPECT_EQ(upscaleFactor(640, 16000, 0), 1);  // a limit below 1 still enlarges by 1
}

// The linear step is what blurs; the whole factor keeps it between two thirds and one and a half.
TEST(PictureLayoutTest, LinearStepScalesByAtMostOneAndAHalf) {
    const int frames[][2] = {{640, 480}, {320, 200}, {720, 400}};
    for (const auto& frame : frames) {
        for (int width = frame[0]; width <= 8000; width += 7) {
            const PictureLayout layout = layoutPicture(frame[0], frame[1], width, width * 3 / 4, 1000, 1000, false);
            const double x = static_cast<double>(layout.picture.width) / (frame[0] * layout.factorX);
            const double y = static_cast<double>(layout.picture.height) / (frame[1] * layout.factorY);
            ASSERT_GE(std::min(x, y), 2.0 / 3.0) << frame[0] << "x" << frame[1] << " in " << width;
            ASSERT_LE(std::max(x, y), 1.5) << frame[0] << "x" << frame[1] << " in " << width;
        }
    }
}

// Which screen columns a window column shows, by sampling as the scaling does: the window pixel's
// centre, mapped into the enlarged picture, blends the two enlarged pixels around it.
std::set<int> columnsShownAt(int windowX, int pictureStart, int pictureSize, int frameSize, int factor) {
    const double scale = static_cast<double>(pictureSize) / (frameSize * factor);
    const double sample = (windowX - pictureStart + 0.5) / scale - 0.5;
    const int enlargedSize = frameSize * factor;
    std::set<int> columns;
    for (const int enlarged : {static_cast<int>(std::floor(sample)), static_cast<int>(std::floor(sample)) + 1})
        columns.insert(std::clamp(enlarged, 0, enlargedSize - 1) / factor);
    return columns;
}

TEST(PictureLayoutTest, ChangedAreaCoversEveryWindowPixelThatShowsTheChange) {
    struct Case {
        int frameWidth, frameHeight, windowWidth, windowHeight;
    };
    const Case cases[] = {{640, 480, 1920, 1080}, {640, 480, 3840, 2160}, {320, 200, 1280, 960},
                          {720, 400, 1000, 500},  {720, 400, 500, 700},   {640, 480, 320, 240}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.frameWidth << "x" << c.frameHeight << " in " << c.windowWidth << "x"
                                        << c.windowHeight);
        const PictureLayout layout =
            layoutPicture(c.frameWidth, c.frameHeight, c.windowWidth, c.windowHeight, 8, 8, false);
        const PixelRect& picture = layout.picture;
        for (int column = 0; column < c.frameWidth; ++column) {
            const PixelRect area = windowAreaOf(layout, c.frameWidth, c.frameHeight, PixelRect{column, 0, 1, 1});
            ASSERT_GE(area.x, picture.x);
            ASSERT_LE(area.x + area.width, picture.x + picture.width);
            // Not much more than the pixel's own share of the window.
            ASSERT_LE(area.width, picture.width / c.frameWidth + 6) << "column " << column;
            for (int x = picture.x; x < picture.x + picture.width; ++x) {
                if (columnsShownAt(x, picture.x, picture.width, c.frameWidth, layout.factorX).count(column) == 0)
                    continue;
                ASSERT_TRUE(x >= area.x && x < area.x + area.width) << "column " << column << ", window x " << x;
            }
        }
        // The vertical axis follows the same rule; spot-check that a row lands where it shows.
        const PixelRect row = windowAreaOf(layout, c.frameWidth, c.frameHeight, PixelRect{0, c.frameHeight / 2, 1, 1});
        const double middle = picture.y + picture.height * (c.frameHeight / 2 + 0.5) / c.frameHeight;
        EXPECT_LE(row.y, middle);
        EXPECT_GE(row.y + row.height, middle);
    }
}

TEST(PictureLayoutTest, WholeFrameCoversThePictureAndNothingCoversNothing) {
    const PictureLayout layout = layoutPicture(640, 480, 1920, 1080, 8, 8, false);
    EXPECT_EQ(windowAreaOf(layout, 640, 480, PixelRect{0, 0, 640, 480}), layout.picture);
    EXPECT_TRUE(windowAreaOf(layout, 640, 480, PixelRect{}).empty());
}

}  // namespace
}  // namespace froze
