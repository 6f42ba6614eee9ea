#include "backends/window/window_note.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace froze {
namespace {

constexpr int width = 320, height = 200;

bool inside(const std::vector<PixelRect>& rects, int x, int y) {
    return std::any_of(rects.begin(), rects.end(), [&](const PixelRect& r) {
        return x >= r.x && x < r.x + r.width && y >= r.y && y < r.y + r.height;
    });
}

// The note is drawn over what the window shows, kept while the screen changes under it, and
// taken away when its time is up; the screen's own picture comes back whole.
TEST(WindowNote, ShowsOverThePictureForAMomentThenLeavesItAsTheScreenHasIt) {
    std::vector<std::uint8_t> attributes(width * height, 1);
    std::array<PaletteColour, 256> palette{};
    palette[1] = {10, 20, 30};
    palette[2] = {40, 50, 60};
    ShownFrame frame;
    frame.take(attributes, width, height, palette);
    const std::vector<std::uint32_t> plain = frame.pixels();

    WindowNote note;
    EXPECT_FALSE(note.due(0.0));
    note.show("Volume 40%", 10.0);
    EXPECT_TRUE(note.due(10.0));
    std::vector<PixelRect> changed;
    note.drawOver(frame, changed, 10.0);
    ASSERT_EQ(changed.size(), 1u);
    EXPECT_TRUE(inside(changed, 12, 12));
    EXPECT_NE(frame.pixels(), plain);
    for (std::size_t i = 0; i < plain.size(); ++i) {
        const int x = static_cast<int>(i) % width, y = static_cast<int>(i) / width;
        if (frame.pixels()[i] != plain[i]) {
            ASSERT_TRUE(inside(changed, x, y)) << x << "," << y;
        }
    }
    const std::vector<std::uint32_t> withNote = frame.pixels();
    EXPECT_FALSE(note.due(10.5));

    // A flake falls through the note: the note stays on top.
    for (int y = 0; y < height; ++y) attributes[static_cast<std::size_t>(y * width + 20)] = 2;
    changed = frame.take(attributes, width, height, palette);
    note.drawOver(frame, changed, 11.0);
    EXPECT_EQ(frame.pixels()[static_cast<std::size_t>(12 * width + 20)],
              withNote[static_cast<std::size_t>(12 * width + 20)]);
    EXPECT_NE(frame.pixels()[static_cast<std::size_t>(100 * width + 20)], plain[100 * width + 20]);

    // Its time is up: what the screen shows comes back, flake included.
    EXPECT_TRUE(note.due(10.0 + WindowNote::shownSeconds));
    changed.clear();
    note.drawOver(frame, changed, 10.0 + WindowNote::shownSeconds);
    EXPECT_TRUE(inside(changed, 12, 12));
    ShownFrame fresh;
    fresh.take(attributes, width, height, palette);
    EXPECT_EQ(frame.pixels(), fresh.pixels());
    EXPECT_FALSE(note.due(20.0));
}

}  // namespace
}  // namespace froze
