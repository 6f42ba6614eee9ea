// The window takes its settings at the start and keeps what the player changed for the next run;
// the volume keys never reach the game, and the record replays the same. Needs Xvfb; skipped
// where there is none.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <utility>

#include "support/run_froze.h"
#include "window_fixture.h"

#include <X11/keysym.h>

namespace froze {
namespace {

std::pair<int, int> windowSize(Display* display, Window window) {
    XWindowAttributes attributes{};
    XGetWindowAttributes(display, window, &attributes);
    return {attributes.width, attributes.height};
}

// Waits, a minute at most, for the window to have `size`: empty when it came to have it.
std::string sizeBecomes(Display* display, Window window, std::pair<int, int> size) {
    return testing::waitFor("the window at " + std::to_string(size.first) + " x " + std::to_string(size.second),
                            [&] { return windowSize(display, window) == size; });
}

// Waits, a minute at most, for the trace to have `line`: empty when it came.
std::string traceHas(const std::string& trace, const std::string& line) {
    return testing::waitFor("'" + line + "' in the trace",
                            [&] { return testing::readWholeFile(trace).find(line) != std::string::npos; });
}

int keyLines(const std::string& trace) {
    std::istringstream lines(trace);
    int count = 0;
    for (std::string line; std::getline(lines, line);)
        if (line.find(" key ") != std::string::npos) ++count;
    return count;
}

using WindowSettingsTest = testing::WindowTest;

TEST_F(WindowSettingsTest, SettingsSurviveARestartAndTheVolumeKeysNeverReachTheGame) {
    const testing::TempFolder& files = folder();
    const std::string settings = files.write("froze.ini", "window_size = 700x500\nvolume = 40\nno setting here\n");
    Display* display = this->display();

    // The first run: the window opens at the size kept; the player quietens it, mutes it and
    // makes the window larger while the game plays, then ends with a key.
    testing::RunningProgram first(FROZE_EXECUTABLE,
                                  {"--settings", settings, "--trace", files / "first.trace", "--record",
                                   files / "first.record", "--keys", "1 wait:1 space wait:1"},
                                  FROZE_GAME_DIR);
    std::string failure;
    std::optional<Window> window = testing::findGameWindow(display, &first, failure);
    ASSERT_TRUE(window) << failure;
    testing::FailureEvidence& firstEvidence = keepEvidence(screen(), files / "first.trace", "first");
    firstEvidence.setWindow(*window);
    EXPECT_EQ(sizeBecomes(display, *window, {700, 500}), "") << "the kept size was not taken";
    testing::sendKey(display, *window, XK_F10);
    testing::sendKey(display, *window, XK_F9);
    XResizeWindow(display, *window, 720, 540);
    XSync(display, False);
    EXPECT_EQ(sizeBecomes(display, *window, {720, 540}), "");
    // The session is over and the window holds its last screen.
    ASSERT_EQ(traceHas(files / "first.trace", " end 0"), "") << "the first session never ended";
    firstEvidence.look();
    testing::sendKey(display, *window, XK_space);
    const testing::RunResult firstEnd = first.finish(30);
    EXPECT_EQ(firstEnd.status, 0) << firstEnd.err;
    EXPECT_NE(firstEnd.err.find("line 3: 'no setting here' is not NAME = VALUE (ignored)\n"), std::string::npos)
        << firstEnd.err;
    const std::string kept = testing::readWholeFile(settings);
    for (const char* line : {"window_size = 720x540\n", "volume = 30\n", "mute = yes\n"})
        EXPECT_NE(kept.find(line), std::string::npos) << line << kept;
    EXPECT_EQ(kept.find("fullscreen"), std::string::npos) << "kept what did not change:\n" << kept;

    // The game saw only the script's keys, and its record replays to the same trace.
    const std::string trace = testing::readWholeFile(files / "first.trace");
    EXPECT_EQ(keyLines(trace), 2) << trace;
    const testing::RunResult replay =
        testing::runFroze({"--headless", "--replay", files / "first.record", "--trace", files / "replay.trace"});
    EXPECT_EQ(replay.status, 0) << replay.err;
    EXPECT_EQ(testing::readWholeFile(files / "replay.trace"), trace);

    // The second run opens as the first one left it, and changing nothing writes nothing.
    testing::RunningProgram second(
        FROZE_EXECUTABLE, {"--settings", settings, "--trace", files / "second.trace", "--keys", "1"}, FROZE_GAME_DIR);
    window = testing::findGameWindow(display, &second, failure);
    ASSERT_TRUE(window) << "the second time: " << failure;
    keepEvidence(screen(), files / "second.trace", "second").setWindow(*window);
    EXPECT_EQ(sizeBecomes(display, *window, {720, 540}), "") << "the size was not kept";
    ASSERT_EQ(traceHas(files / "second.trace", " end 0"), "") << "the second session never ended";
    testing::sendKey(display, *window, XK_space);
    const testing::RunResult secondEnd = second.finish(30);
    EXPECT_EQ(secondEnd.status, 0) << secondEnd.err;
    EXPECT_EQ(testing::readWholeFile(settings), kept);

    // A run that a stop signal ends keeps what was changed too. The key after F9 shows in the
    // trace once the window has taken both.
    testing::RunningProgram third(FROZE_EXECUTABLE, {"--settings", settings, "--trace", files / "third.trace"},
                                  FROZE_GAME_DIR);
    window = testing::findGameWindow(display, &third, failure);
    ASSERT_TRUE(window) << "the third time: " << failure;
    keepEvidence(screen(), files / "third.trace", "third").setWindow(*window);
    testing::sendKey(display, *window, XK_F9);
    testing::sendKey(display, *window, XK_1);
    ASSERT_EQ(traceHas(files / "third.trace", " key 1\n"), "") << "the key after F9 never reached the game";
    third.sendSignal(SIGTERM);
    const testing::RunResult thirdEnd = third.finish(30);
    EXPECT_EQ(thirdEnd.signal, SIGTERM) << thirdEnd.err;
    EXPECT_NE(testing::readWholeFile(settings).find("mute = no\n"), std::string::npos)
        << testing::readWholeFile(settings);
}

}  // namespace
}  // namespace froze
