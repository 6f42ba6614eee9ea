// A session recorded in a window replays exactly, and a replay in a window ends where its record
// does. Needs Xvfb; skipped where there is none.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "support/run_froze.h"
#include "window_fixture.h"

namespace froze {
namespace {

using WindowReplayTest = testing::WindowTest;

TEST_F(WindowReplayTest, AWindowSessionReplaysToItsTraceAndAWindowReplayEndsByItself) {
    const std::filesystem::path& files = folder().path();
    const std::string record = (files / "session.record").string();
    keepEvidence(screen(), files / "window.trace");

    // The speed question, the splash and the main menu; after the script's end the window holds
    // its last frame until a key, or a signal once the record is finished.
    testing::RunningProgram recording(
        FROZE_EXECUTABLE,
        {"--record", record, "--trace", (files / "window.trace").string(), "--keys", "5 wait:1 space wait:2"},
        FROZE_GAME_DIR);
    std::string text;
    const std::string waited = testing::waitFor("the record's end line", [&] {
        text = testing::readWholeFile(record);
        return text.find("\nend 0\n") != std::string::npos || recording.ended();
    });
    recording.sendSignal(SIGTERM);
    const testing::RunResult recorded = recording.finish(20);
    ASSERT_EQ(waited, "") << recorded.err;
    ASSERT_NE(text.find("\nend 0\n"), std::string::npos) << recorded.err;
    EXPECT_EQ(text.rfind("froze-record 2\n", 0), 0u) << text.substr(0, 100);

    const testing::RunResult headless =
        testing::runFroze({"--headless", "--replay", record, "--trace", (files / "headless.trace").string()});
    EXPECT_EQ(headless.status, 0) << headless.err;
    EXPECT_EQ(testing::readWholeFile(files / "headless.trace"), testing::readWholeFile(files / "window.trace"));

    // Without a key pressed: the run would be killed at the timeout, and not end with status 0.
    const testing::RunResult watched = testing::runExecutable(
        FROZE_EXECUTABLE, {"--replay", record, "--trace", (files / "replay.trace").string()}, "", FROZE_GAME_DIR, 60);
    EXPECT_EQ(watched.status, 0) << watched.err;
    EXPECT_EQ(testing::readWholeFile(files / "replay.trace"), testing::readWholeFile(files / "window.trace"));
}

}  // namespace
}  // namespace froze
