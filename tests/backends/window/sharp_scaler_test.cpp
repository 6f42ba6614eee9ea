#include "backends/window/sharp_scaler.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace froze {
namespace {

constexpr std::uint32_t sentinel = 0x12345678u;

struct Scaled {
    int width, height;
    std::vector<std::uint32_t> pixels;
    std::uint32_t at(int x, int y) const { return pixels[static_cast<std::size_t>(y * width + x)]; }
};

Scaled scaleArea(const std::vector<std::uint32_t>& frame, int frameWidth, int frameHeight, int windowWidth,
                 int windowHeight, const PixelRect* area = nullptr) {
    const PictureLayout layout = layoutPicture(frameWidth, frameHeight, windowWidth, windowHeight, 1000, 1000, false);
    SharpScaler scaler;
    scaler.prepare(frameWidth, frameHeight, layout);
    Scaled out{windowWidth, windowHeight,
               std::vector<std::uint32_t>(static_cast<std::size_t>(windowWidth * windowHeight), sentinel)};
    scaler.scale(frame.data(), area ? *area : layout.picture, out.pixels.data(), static_cast<std::size_t>(windowWidth));
    return out;
}

// A frame of distinct colours, so that any pixel taken from the wrong place shows.
std::vector<std::uint32_t> patterned(int width, int height) {
    std::vector<std::uint32_t> frame(static_cast<std::size_t>(width * height));
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x)
            frame[static_cast<std::size_t>(y * width + x)] =
                0xFF000000u | static_cast<std::uint32_t>(x * 37 % 256) << 16 |
                static_cast<std::uint32_t>(y * 53 % 256) << 8 | static_cast<std::uint32_t>((x ^ y) & 0xFF);
    }
    return frame;
}

TEST(SharpScalerTest, WholeFactorOnlyIsNearestExactly) {
    // 32 x 24 in a 96 x 72 window: enlarged 3 x, and the linear step has nothing left to do.
    const std::vector<std::uint32_t> frame = patterned(32, 24);
    const Scaled out = scaleArea(frame, 32, 24, 96, 72);
    for (int y = 0; y < 72; ++y) {
        for (int x = 0; x < 96; ++x)
            ASSERT_EQ(out.at(x, y), frame[static_cast<std::size_t>(y / 3 * 32 + x / 3)]) << x << "," << y;
    }
}

TEST(SharpScalerTest, EdgesBlendOnlyThePixelsAcrossThem) {
    // Left half black, right half white: 640 x 480 into 1920 x 1080 enlarges 2 x, then 1.125 x.
    constexpr int width = 640, height = 480;
    std::vector<std::uint32_t> frame(static_cast<std::size_t>(width * height), 0xFF000000u);
    for (int y = 0; y < height; ++y) {
        for (int x = width / 2; x < width; ++x) frame[static_cast<std::size_t>(y * width + x)] = 0xFFFFFFFFu;
    }
    const Scaled out = scaleArea(frame, width, height, 1920, 1080);
    const PixelRect picture = pictureRect(1920, 1080);
    // The edge falls between window columns 719 and 720 of the picture; the linear step blends
    // just those two, whose centres lie 6 % and 94 % of the way into the first white pixel.
    const int edge = picture.x + picture.width / 2;
    for (int x = picture.x; x < picture.x + picture.width; ++x) {
        const std::uint32_t colour = out.at(x, 540);
        if (x < edge - 1) {
            ASSERT_EQ(colour, 0xFF000000u) << x;
        } else if (x > edge) {
            ASSERT_EQ(colour, 0xFFFFFFFFu) << x;
        }
    }
    EXPECT_EQ(out.at(edge - 1, 540), 0xFF0D0D0Du);
    EXPECT_EQ(out.at(edge, 540), 0xFFF1F1F1u);
    // Only the picture is written; the bars stay as they were.
    EXPECT_EQ(out.at(picture.x - 1, 540), sentinel);
    EXPECT_EQ(out.at(picture.x + picture.width, 540), sentinel);
}

TEST(SharpScalerTest, PartsComeOutAsTheWholeDoes) {
    struct Case {
        int frameWidth, frameHeight, windowWidth, windowHeight;
    };
    const Case cases[] = {{64, 48, 333, 250}, {32, 20, 1000, 500}, {72, 40, 500, 700}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.frameWidth << "x" << c.frameHeight << " in " << c.windowWidth << "x"
                                        << c.windowHeight);
        const std::vector<std::uint32_t> frame = patterned(c.frameWidth, c.frameHeight);
        const Scaled whole = scaleArea(frame, c.frameWidth, c.frameHeight, c.windowWidth, c.windowHeight);
        const PictureLayout layout =
            layoutPicture(c.frameWidth, c.frameHeight, c.windowWidth, c.windowHeight, 1000, 1000, false);
        const PixelRect changed{c.frameWidth / 3, c.frameHeight / 4, 5, 3};
        const PixelRect area = windowAreaOf(layout, c.frameWidth, c.frameHeight, changed);
        const Scaled part = scaleArea(frame, c.frameWidth, c.frameHeight, c.windowWidth, c.windowHeight, &area);
        for (int y = 0; y < c.windowHeight; ++y) {
            for (int x = 0; x < c.windowWidth; ++x) {
                const bool inside = x >= area.x && x < area.x + area.width && y >= area.y && y < area.y + area.height;
                ASSERT_EQ(part.at(x, y), inside ? whole.at(x, y) : sentinel) << x << "," << y;
            }
        }
    }
}

}  // namespace
}  // namespace froze
