// A window taken away by someone else ends the program as a close does. Needs Xvfb; skipped
// where there is none.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "support/run_froze.h"
#include "window_fixture.h"

namespace froze {
namespace {

// Keeps the last line that getline delivered; a newline at the end of the file adds no empty one
// after it. A missing or empty file gives an empty string, so a trace that was never written fails
// the search for its end.
std::string lastLine(const std::filesystem::path& path) {
    std::ifstream file(path);
    std::string line, last;
    while (std::getline(file, line)) last = line;
    return last;
}

using WindowLostTest = testing::WindowTest;

TEST_F(WindowLostTest, DestroyedWindowOrBrokenConnectionEndsAsACloseDoes) {
    struct Case {
        const char* label;
        const char* name;
        void (*takeAway)(Display*, Window);
    };
    const Case cases[] = {
        {"destroyed", "window destroyed by another client",
         [](Display* display, Window window) { XDestroyWindow(display, window); }},
        {"killed", "connection killed", [](Display* display, Window window) { XKillClient(display, window); }},
    };
    // A program whose window was taken away leaves SDL's video as it is, on purpose.
    setenv("ASAN_OPTIONS", "detect_leaks=0", 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A screen of its own for each: a killed connection may leave the server's state behind.
        testing::VirtualScreen& screen = addScreen();
        Display* display = screen.display();
        ASSERT_NE(display, nullptr);
        const std::filesystem::path trace = folder() / (std::string(c.label) + ".trace.txt");
        testing::FailureEvidence& evidence = keepEvidence(screen, trace, c.label);
        // The practice game, in the middle of its pauses.
        testing::RunningProgram game(FROZE_EXECUTABLE,
                                     {"--trace", trace.string(), "--keys", "5 space down enter enter wait:60"},
                                     FROZE_GAME_DIR);
        std::string failure;
        const std::optional<Window> window = testing::findGameWindow(display, &game, failure);
        ASSERT_TRUE(window.has_value()) << failure;
        evidence.setWindow(*window);
        ASSERT_EQ(testing::waitFor("the five keys that start the practice game in the trace",
                                   [&] { return testing::linesContaining(trace, " key ") >= 5; }),
                  "");
        evidence.look();
        c.takeAway(display, *window);
        XSync(display, False);
        const testing::RunResult result = game.finish(20);

        EXPECT_EQ(result.status, 0) << result.err;
        EXPECT_EQ(result.err.find("X Error"), std::string::npos) << result.err;
        EXPECT_EQ(result.err.find("X connection"), std::string::npos) << result.err;
        const std::string end = lastLine(trace);
        EXPECT_NE(end.find(" end 0"), std::string::npos) << end;
    }
}

}  // namespace
}  // namespace froze
