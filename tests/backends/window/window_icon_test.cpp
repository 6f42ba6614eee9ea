// The game's window carries its own icon, for window managers that do not look it up by the
// window's class. Needs Xvfb; skipped where there is none.
#include <gtest/gtest.h>

#include <csignal>

#include <cstdint>
#include <vector>

#include "backends/window/window_icon.h"
#include "support/run_froze.h"
#include "window_fixture.h"

#include <X11/Xatom.h>

namespace froze {
namespace {

// _NET_WM_ICON: width, height, then a pixel in each 32-bit item (ARGB), as Xlib hands out longs.
std::vector<unsigned long> iconProperty(Display* display, Window window) {
    const Atom property = XInternAtom(display, "_NET_WM_ICON", False);
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::vector<unsigned long> items;
    if (XGetWindowProperty(display, window, property, 0, 1 << 20, False, XA_CARDINAL, &type, &format, &count, &after,
                           &data) == Success &&
        data != nullptr && format == 32) {
        const auto* longs = reinterpret_cast<const unsigned long*>(data);
        items.assign(longs, longs + count);
    }
    if (data != nullptr) XFree(data);
    return items;
}

using WindowIconTest = testing::WindowTest;

TEST_F(WindowIconTest, TheWindowShowsTheGamesOwnIcon) {
    const std::string trace = folder() / "trace.txt";
    testing::FailureEvidence& evidence = keepEvidence(screen(), trace);
    testing::RunningProgram game(FROZE_EXECUTABLE, {"--trace", trace}, FROZE_GAME_DIR);
    std::string failure;
    const std::optional<Window> window = testing::findGameWindow(display(), &game, failure);
    ASSERT_TRUE(window.has_value()) << failure;
    evidence.setWindow(*window);
    // The icon is set after the window is made.
    std::vector<unsigned long> items;
    const std::string waited = testing::waitFor("the window's icon", [&] {
        items = iconProperty(display(), *window);
        return !items.empty();
    });
    evidence.look();
    game.sendSignal(SIGTERM);
    game.finish(20);

    ASSERT_EQ(waited, "");
    const WindowIcon& icon = windowIcon();
    const auto pixels = static_cast<std::size_t>(icon.size) * static_cast<std::size_t>(icon.size);
    ASSERT_EQ(items.size(), 2 + pixels);
    EXPECT_EQ(items[0], static_cast<unsigned long>(icon.size));
    EXPECT_EQ(items[1], static_cast<unsigned long>(icon.size));
    std::size_t opaque = 0;
    for (std::size_t i = 0; i < pixels; ++i) {
        const std::uint8_t* p = icon.rgba + 4 * i;
        const unsigned long argb = static_cast<unsigned long>(p[3]) << 24 | static_cast<unsigned long>(p[0]) << 16 |
                                   static_cast<unsigned long>(p[1]) << 8 | p[2];
        ASSERT_EQ(items[2 + i] & 0xFFFFFFFFul, argb) << "pixel " << i;
        if (p[3] == 255) ++opaque;
    }
    // The icon is a picture, not an empty square.
    EXPECT_GT(opaque, pixels / 2);
}

}  // namespace
}  // namespace froze
