#include "backends/present/shown_frame.h"

#include <gtest/gtest.h>

namespace froze {
namespace {

constexpr int width = 64, height = 48;

class ShownFrameTest : public testing::Test {
protected:
    std::vector<PixelRect> take() { return frame.take(attributes, width, height, palette); }
    void set(int x, int y, std::uint8_t value) { attributes[static_cast<std::size_t>(y * width + x)] = value; }

    ShownFrame frame;
    std::vector<std::uint8_t> attributes = std::vector<std::uint8_t>(width * height, 0);
    std::array<PaletteColour, 256> palette{};
};

TEST_F(ShownFrameTest, FirstPictureIsAllNewAndTheSameAgainIsNothing) {
    EXPECT_EQ(take(), (std::vector<PixelRect>{PixelRect{0, 0, width, height}}));
    EXPECT_TRUE(take().empty());
}

TEST_F(ShownFrameTest, ChangesComeAsBandsOfNeighbouringRows) {
    take();
    // A flake moving down a row (two rows change), and the target near the bottom.
    set(10, 5, 15);
    set(12, 6, 15);
    set(30, 40, 2);
    set(35, 40, 2);
    const std::vector<PixelRect> expected{PixelRect{10, 5, 3, 2}, PixelRect{30, 40, 6, 1}};
    EXPECT_EQ(take(), expected);
    // Changing back is a change too.
    set(12, 6, 0);
    EXPECT_EQ(take(), (std::vector<PixelRect>{PixelRect{12, 6, 1, 1}}));
}

TEST_F(ShownFrameTest, ManySeparateChangesBecomeOneRectangle) {
    take();
    for (int y = 0; y < 2 * static_cast<int>(ShownFrame::maxRects) + 2; y += 2) set(y % width, y, 7);
    const std::vector<PixelRect> changed = take();
    ASSERT_EQ(changed.size(), 1u);
    EXPECT_EQ(changed[0], (PixelRect{0, 0, 2 * static_cast<int>(ShownFrame::maxRects) + 1,
                                     2 * static_cast<int>(ShownFrame::maxRects) + 1}));
}

TEST_F(ShownFrameTest, PaletteOrSizeChangeRedrawsAll) {
    take();
    palette[0] = PaletteColour{63, 0, 0};
    EXPECT_EQ(take(), (std::vector<PixelRect>{PixelRect{0, 0, width, height}}));
    EXPECT_EQ(frame.pixels()[0], 0xFFFF0000u);

    const std::vector<std::uint8_t> smaller(32 * 20, 0);
    EXPECT_EQ(frame.take(smaller, 32, 20, palette), (std::vector<PixelRect>{PixelRect{0, 0, 32, 20}}));
    EXPECT_EQ(frame.width(), 32);
    EXPECT_TRUE(frame.shows(32, 20, palette));
    EXPECT_FALSE(frame.shows(width, height, palette));
}

TEST_F(ShownFrameTest, PixelsAreThePaletteColoursAt8Bits) {
    palette[1] = PaletteColour{42, 21, 0};  // brown
    palette[2] = PaletteColour{63, 63, 63};
    set(0, 0, 1);
    set(1, 0, 2);
    take();
    EXPECT_EQ(frame.pixels()[0], 0xFFAA5500u);
    EXPECT_EQ(frame.pixels()[1], 0xFFFFFFFFu);
    // Only the low six bits of a component count, as on the DAC.
    palette[3] = PaletteColour{64 + 63, 0, 0};
    set(2, 0, 3);
    take();
    EXPECT_EQ(frame.pixels()[2], 0xFFFF0000u);

    // The page's canvas takes the bytes red, green, blue, alpha as they lie in memory.
    ShownFrame canvas(ShownFrame::Layout::rgbaBytes);
    canvas.take(attributes, width, height, palette);
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(canvas.pixels().data());
    EXPECT_EQ(std::vector<std::uint8_t>(bytes, bytes + 12),
              (std::vector<std::uint8_t>{0xAA, 0x55, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0xFF}));
}

TEST_F(ShownFrameTest, AttributesOfTheWrongSizeAreRefused) {
    take();
    const std::vector<std::uint8_t> tooFew(10, 1);
    EXPECT_TRUE(frame.take(tooFew, width, height, palette).empty());
    EXPECT_EQ(frame.width(), width);
    EXPECT_TRUE(take().empty());
}

// From the screen itself: what the window and the page take before each frame.
TEST(ShownFrameOfScreenTest, OnlyWhatTheScreenReallyChangedIsNew) {
    Screen screen;
    ShownFrame frame;
    ASSERT_TRUE(frame.behind(screen));
    EXPECT_EQ(frame.take(screen), (std::vector<PixelRect>{PixelRect{0, 0, 720, 400}}));
    EXPECT_FALSE(frame.behind(screen));
    EXPECT_TRUE(frame.take(screen).empty());

    // The text screen redrawn as it was, then one cell of it changed: 9 x 16 pixels.
    screen.moveCursor(3, 5);
    screen.printText("A", false);
    screen.moveCursor(3, 5);
    screen.printText(" ", false);
    EXPECT_TRUE(frame.behind(screen));
    EXPECT_TRUE(frame.take(screen).empty());
    screen.moveCursor(3, 5);
    screen.printText("_", false);
    const std::vector<PixelRect> cell = frame.take(screen);
    ASSERT_EQ(cell.size(), 1u);
    EXPECT_GE(cell[0].x, 4 * 9);
    EXPECT_LE(cell[0].x + cell[0].width, 5 * 9);
    EXPECT_GE(cell[0].y, 2 * 16);
    EXPECT_LE(cell[0].y + cell[0].height, 3 * 16);

    // A graphics mode is a new picture; then a pixel, then a palette entry.
    screen.setMode(12);
    EXPECT_EQ(frame.take(screen), (std::vector<PixelRect>{PixelRect{0, 0, 640, 480}}));
    screen.plotPixel(10, 20, 15);
    EXPECT_EQ(frame.take(screen), (std::vector<PixelRect>{PixelRect{10, 20, 1, 1}}));
    screen.setPaletteEntry(15, 63);
    EXPECT_EQ(frame.take(screen), (std::vector<PixelRect>{PixelRect{0, 0, 640, 480}}));
    EXPECT_EQ(frame.pixels()[20 * 640 + 10], 0xFFFF0000u);
}

}  // namespace
}  // namespace froze
