// Whatever ends a run (a reader that went away, a file-size limit, a full disk, a stop signal),
// its files are finished: every failure names its cause in one line, and a file is left valid
// or removed. Two runs never write one file at once.
#include <fcntl.h>
#include <poll.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "common/little_endian.h"
#include "support/run_froze.h"
#include "support/temp_folder.h"

namespace froze {
namespace {

namespace fs = std::filesystem;
using testing::readWholeFile;
using testing::ResourceLimit;
using testing::RunningProgram;
using testing::RunResult;
using testing::TempFolder;

constexpr std::uint64_t wavRate = 49716;

std::string lastLine(const std::string& text) {
    if (text.size() < 2) return text;
    return text.substr(text.rfind('\n', text.size() - 2) + 1);
}

// The trace's last line without its time.
std::string traceEnd(const fs::path& trace) {
    const std::string last = lastLine(readWholeFile(trace));
    return last.substr(last.find(' ') + 1);
}

// A WAV file whose header counts exactly the samples that follow it.
void expectValidWav(const fs::path& wav) {
    const std::string bytes = readWholeFile(wav);
    ASSERT_GE(bytes.size(), 44u) << wav;
    EXPECT_EQ(readLittleEndian(bytes, 4, 4), bytes.size() - 8) << wav;
    EXPECT_EQ(readLittleEndian(bytes, 40, 4), bytes.size() - 44) << wav;
}

// Runs froze in `folder` with standard output on `output`, under `limit` when there is one.
RunResult runFrozeWith(const fs::path& folder, const std::vector<std::string>& arguments, int output,
                       std::optional<ResourceLimit> limit = std::nullopt) {
    return testing::runExecutableWritingTo(output, FROZE_EXECUTABLE, arguments, folder.string(), limit);
}

class WriteFailureTest : public ::testing::Test {
protected:
    fs::path folder() const { return scratch.path(); }
    std::string at(const std::string& name) const { return scratch.file(name); }

    TempFolder scratch{"writes", {"froze.bmp", "win.bmp", "froze.qvx"}};
};

// Before, both killed the program on the spot (status 141, 153): no line, no trace end, a WAV
// whose header said 0 bytes.
TEST_F(WriteFailureTest, AReaderThatWentAwayOrAFileSizeLimitIsAFailureThatFinishesEveryOtherFile) {
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    close(ends[0]);  // standard output: a pipe nobody reads
    const int nowhere = open("/dev/null", O_WRONLY | O_CLOEXEC);
    struct Case {
        const char* name;
        int output;
        std::optional<ResourceLimit> limit;
        std::string message;
    };
    const Case cases[] = {
        {"closed pipe", ends[1], std::nullopt, "cannot write the screen to standard output: Broken pipe"},
        {"file size limit", nowhere, ResourceLimit{RLIMIT_FSIZE, 100 * 1024},
         "cannot write the WAV file '" + at("w.wav") + "': File too large"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const RunResult ended = runFrozeWith(
            folder(),
            {"--headless", "--keys", "1 space text wait:30", "--trace", "t", "--wav", "w.wav", "--record", "r"},
            c.output, c.limit);
        EXPECT_EQ(ended.signal, 0);
        EXPECT_EQ(ended.status, 1);
        EXPECT_EQ(ended.err, "froze: " + c.message + "\n");
        EXPECT_EQ(traceEnd(at("t")), "end 1 " + c.message + "\n");
        EXPECT_EQ(lastLine(readWholeFile(at("r"))), "end 1\n");
        expectValidWav(at("w.wav"));
    }
    close(ends[1]);
    close(nowhere);
}

// Before, the trace's file stayed: removing it took descriptors that the start had run out of.
TEST_F(WriteFailureTest, AStartThatRunsOutOfDescriptorsCreatesNothing) {
    const int nowhere = open("/dev/null", O_WRONLY | O_CLOEXEC);
    const RunResult ended =
        runFrozeWith(folder(), {"--headless", "--keys", "1 space", "--trace", "a", "--record", "b", "--wav", "c"},
                     nowhere, ResourceLimit{RLIMIT_NOFILE, 4});
    close(nowhere);
    EXPECT_EQ(ended.status, 1);
    EXPECT_NE(ended.err.find("Too many open files"), std::string::npos) << ended.err;
    EXPECT_EQ(std::count(ended.err.begin(), ended.err.end(), '\n'), 1) << ended.err;
    for (const char* name : {"a", "b", "c"}) EXPECT_FALSE(fs::exists(at(name))) << name;
}

// A small disk of its own, unmounted afterwards; only root may mount one.
class SmallDisk {
public:
    explicit SmallDisk(const fs::path& where) : path_(where) {
        fs::create_directory(path_);
        if (mount("tmpfs", path_.c_str(), "tmpfs", 0, "size=200k") == 0) {
            mounted_ = true;
        } else {
            failure_ = std::strerror(errno);
        }
    }
    ~SmallDisk() {
        if (mounted_) umount2(path_.c_str(), MNT_DETACH);
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;
    bool mounted() const { return mounted_; }
    const std::string& failure() const { return failure_; }

private:
    fs::path path_;
    bool mounted_ = false;
    std::string failure_;
};

// Before, the record was cut in the middle of a line (no replay took it), the WAV's header
// claimed more than the file held, the lines gave no reason and a failed shot left half a picture.
TEST_F(WriteFailureTest, AFullDiskIsNamedAndLeavesAValidWavAndNoHalfPicture) {
    const SmallDisk disk(folder() / "disk");
    if (!disk.mounted()) GTEST_SKIP() << "a 200 KiB tmpfs cannot be mounted here: " << disk.failure();
    const int nowhere = open("/dev/null", O_WRONLY | O_CLOEXEC);
    const std::string noSpace = std::strerror(ENOSPC);
    // One page left: the record fills it and fails in the middle of a line (with this start time,
    // whose line is one byte shorter than noon's, the page ends after a `t` and before its line feed).
    {
        std::ofstream filler(at("disk/filler"), std::ios::binary);
        filler << std::string(49 * 4096, 'x');
        ASSERT_TRUE(filler.flush()) << "the filler fits";
    }
    const RunResult record = runFrozeWith(
        folder(), {"--headless", "--clock", "01:00:00", "--keys", "1 space wait:60", "--record", "disk/r"}, nowhere);
    EXPECT_EQ(record.status, 1);
    EXPECT_EQ(record.err, "froze: cannot write the record '" + at("disk/r") + "': " + noSpace + "\n");
    const std::string kept = readWholeFile(at("disk/r"));
    ASSERT_FALSE(kept.empty());
    EXPECT_EQ(kept.back(), '\n') << "the record ends at a whole line";
    const auto replay =
        testing::runExecutable(FROZE_EXECUTABLE, {"--headless", "--replay", "disk/r"}, "", folder().string());
    EXPECT_EQ(replay.status, 0) << replay.err;
    fs::remove(at("disk/filler"));

    const RunResult wav =
        runFrozeWith(folder(), {"--headless", "--keys", "1 space wait:30", "--wav", "disk/w.wav"}, nowhere);
    EXPECT_EQ(wav.status, 1);
    EXPECT_EQ(wav.err, "froze: cannot write the WAV file '" + at("disk/w.wav") + "': " + noSpace + "\n");
    expectValidWav(at("disk/w.wav"));

    // The disk is full now.
    const RunResult shot = runFrozeWith(folder(), {"--headless", "--keys", "1 space shot:disk/s.png"}, nowhere);
    EXPECT_EQ(shot.status, 1);
    EXPECT_EQ(shot.err, "froze: cannot write the screenshot '" + at("disk/s.png") + "': " + noSpace + "\n");
    EXPECT_FALSE(fs::exists(at("disk/s.png")));

    const RunResult trace =
        runFrozeWith(folder(), {"--headless", "--keys", "1 space wait:30", "--trace", "disk/t"}, nowhere);
    EXPECT_EQ(trace.status, 1);
    EXPECT_EQ(trace.err, "froze: cannot write the trace file '" + at("disk/t") + "': " + noSpace + "\n");
    close(nowhere);
}

// The first run waits for its next key on a pipe that the test holds, its files open; before,
// the second run wrote over them and both ended 0.
TEST_F(WriteFailureTest, ASecondRunWritingTheSameFileIsRefusedWithOneLine) {
    RunningProgram first(FROZE_EXECUTABLE,
                         {"--headless", "--keys", "@-", "--record", "r", "--trace", "t", "--wav", "w"},
                         folder().string());
    first.write("1 space text\n");
    ASSERT_FALSE(first.readDump().empty()) << "the first run's screen";
    const std::pair<const char*, const char*> cases[] = {
        {"--record", "the record"}, {"--trace", "the trace file"}, {"--wav", "the WAV file"}};
    for (const auto& [option, what] : cases) {
        SCOPED_TRACE(option);
        const std::string name = std::string(option) == "--record" ? "r" : std::string(option) == "--trace" ? "t" : "w";
        const auto second = testing::runExecutable(FROZE_EXECUTABLE, {"--headless", "--keys", "1 space", option, name},
                                                   "", folder().string());
        EXPECT_EQ(second.status, 1);
        EXPECT_EQ(second.err,
                  "froze: cannot write " + std::string(what) + " '" + at(name) + "': another run is writing it\n");
    }
    const auto result = first.finish();
    EXPECT_EQ(result.status, 0) << result.err;
    const auto replay = testing::runExecutable(FROZE_EXECUTABLE, {"--headless", "--replay", "r", "--trace", "t2"}, "",
                                               folder().string());
    EXPECT_EQ(replay.status, 0) << replay.err;
    EXPECT_EQ(readWholeFile(at("t2")), readWholeFile(at("t")));
}

// The run waits for its next key at a program time the test chose (the dump shows it), and the
// signal comes there. Before, the WAV held nothing of the minute; its replay holds all of it.
TEST_F(WriteFailureTest, AStopSignalWhileTheRunWaitsKeepsTheSoundToThatMomentAsItsReplayDoes) {
    RunningProgram run(FROZE_EXECUTABLE, {"--headless", "--keys", "@-", "--record", "r", "--trace", "t", "--wav", "w"},
                       folder().string());
    run.write("1 space wait:60 text\n");
    const std::vector<testing::ScreenDump> dumps = testing::parseDumps(run.readDump());
    ASSERT_EQ(dumps.size(), 1u);
    run.sendSignal(SIGINT);
    const auto result = run.finish();
    EXPECT_EQ(result.signal, SIGINT);
    EXPECT_EQ(result.err, "froze: ended by SIGINT\n");
    const std::string end = lastLine(readWholeFile(at("t")));
    EXPECT_EQ(end.substr(end.find(' ') + 1), "end 130 ended by SIGINT\n");
    const double endTime = std::stod(end) - 12 * 3600.0;
    EXPECT_DOUBLE_EQ(std::stod(end), dumps[0].time) << "the run ended where it waited";
    EXPECT_GE(endTime, 60.0);

    const std::string sound = readWholeFile(at("w"));
    expectValidWav(at("w"));
    EXPECT_NEAR(static_cast<double>(sound.size() - 44) / 2, endTime * wavRate, 5.0) << "the sound up to the end";
    const auto replay =
        testing::runExecutable(FROZE_EXECUTABLE, {"--headless", "--replay", "r", "--wav", "w2"}, "", folder().string());
    EXPECT_EQ(replay.status, 0) << replay.err;
    EXPECT_TRUE(readWholeFile(at("w2")) == sound) << "the replay's WAV differs";
}

// A pipe's reader sees one writer from the start to the end. Before, the WAV was opened for the
// start's check and closed: the reader saw the end there, and the run hung on the next open.
TEST_F(WriteFailureTest, AWavOnAPipeReachesItsReaderWholeInOneStream) {
    ASSERT_EQ(mkfifo(at("pipe.wav").c_str(), 0600), 0);
    // Opened without waiting: the run's own open for writing then finds its reader there.
    const int reader = open(at("pipe.wav").c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    RunningProgram run(FROZE_EXECUTABLE, {"--headless", "--keys", "1 space wait:2", "--wav", "pipe.wav"},
                       folder().string());
    std::string sound;
    bool ended = false;
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!ended && std::chrono::steady_clock::now() < giveUp) {
        pollfd wanted{reader, POLLIN, 0};
        if (poll(&wanted, 1, 100) <= 0) continue;
        char buffer[65536];
        const ssize_t got = read(reader, buffer, sizeof buffer);
        if (got > 0) sound.append(buffer, static_cast<std::size_t>(got));
        // The end of the stream: every writer that came has gone.
        ended = got == 0 && (wanted.revents & POLLHUP);
    }
    close(reader);
    EXPECT_TRUE(ended) << "the end of the WAV stream within 60 s";
    const auto result = run.finish();
    EXPECT_EQ(result.status, 0) << result.err;
    ASSERT_GE(sound.size(), 44u + 2 * 2 * wavRate);
    EXPECT_EQ(sound.substr(0, 4), "RIFF");
    EXPECT_EQ(readLittleEndian(sound, 40, 4), 0xFFFFFFFFu - 37) << "the most the format holds, for a stream";
}

}  // namespace
}  // namespace froze
