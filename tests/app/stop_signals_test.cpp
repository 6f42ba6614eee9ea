// A stop signal ends a run by that signal wherever it comes: while the start waits for an input,
// and while the sound's last stretch is rendered after the game has ended.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include "common/little_endian.h"
#include "support/run_froze.h"
#include "support/temp_folder.h"

namespace froze {
namespace {

namespace fs = std::filesystem;
using testing::readWholeFile;
using testing::RunningProgram;
using testing::TempFolder;

// Polls `ready` until it holds; false when it does not within a generous bound.
template <class Condition>
bool waitFor(Condition ready) {
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!ready()) {
        if (std::chrono::steady_clock::now() > giveUp) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

// The program opens a pipe for reading at its start and waits there for a writer's bytes; a
// writer's open without waiting succeeds only once that reader is there.
TEST(StopSignal, WhileTheStartWaitsForAnInputEndsTheRunByTheSignalWithNothingWritten) {
    const TempFolder scratch("signals");
    const fs::path pipe = scratch.path() / "pipe";
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    for (const char* option : {"--replay", "--keys"}) {
        SCOPED_TRACE(option);
        const std::string input = std::string(option) == "--keys" ? "@" + pipe.string() : pipe.string();
        RunningProgram froze(FROZE_EXECUTABLE, {"--headless", option, input, "--trace", "run.trace"},
                             scratch.path().string());
        int writer = -1;
        ASSERT_TRUE(waitFor([&] { return (writer = open(pipe.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC)) >= 0; }));
        froze.sendSignal(SIGTERM);
        // Whether the signal met the program waiting or just before, the end of the input comes next.
        close(writer);
        const auto result = froze.finish();
        EXPECT_EQ(result.signal, SIGTERM);
        EXPECT_EQ(result.err, "froze: ended by SIGTERM\n");
        EXPECT_FALSE(fs::exists(scratch.path() / "run.trace"));
    }
}

// An hour at the splash: the game ends when the script does, and only then is the hour of sound
// rendered, 360 MB of it.
TEST(StopSignal, WhileTheSoundsLastStretchIsRenderedEndsTheRunWithTheWavFinishedSoFar) {
    const TempFolder scratch("signals");
    const fs::path wav = scratch.path() / "run.wav";
    const fs::path trace = scratch.path() / "run.trace";
    RunningProgram froze(FROZE_EXECUTABLE,
                         {"--headless", "--keys", "1 wait:3600", "--wav", wav.string(), "--trace", trace.string()},
                         FROZE_GAME_DIR);
    std::error_code error;
    ASSERT_TRUE(waitFor([&] { return fs::file_size(wav, error) > 1'000'000 && !error; }));
    froze.sendSignal(SIGTERM);
    const auto result = froze.finish();
    EXPECT_EQ(result.signal, SIGTERM);
    EXPECT_EQ(result.out, "") << "no final screen";
    EXPECT_EQ(result.err, "froze: ended by SIGTERM\n");
    const std::string lines = readWholeFile(trace);
    ASSERT_GE(lines.size(), 2u);
    const std::string last = lines.substr(lines.rfind('\n', lines.size() - 2) + 1);
    EXPECT_EQ(last.substr(last.find(' ') + 1), "end 143 ended by SIGTERM\n");

    const std::string bytes = readWholeFile(wav);
    ASSERT_GE(bytes.size(), 44u);
    EXPECT_EQ(readLittleEndian(bytes, 4, 4), bytes.size() - 8);
    EXPECT_EQ(readLittleEndian(bytes, 40, 4), bytes.size() - 44);
    EXPECT_LT(bytes.size(), 44 + 2 * 3600ull * 49716) << "the hour was not rendered to its end";
}

}  // namespace
}  // namespace froze
