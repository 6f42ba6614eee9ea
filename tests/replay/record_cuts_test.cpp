// Real records cut short, as a killed program or a full disk leaves them: each cut is read by the
// file reader that replays use, and replayed in-process when it reads, so that the sanitizer
// build sees every path of the reader's and the replay's ends.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "backends/headless/virtual_clock_backend.h"
#include "game/flow/dispatcher.h"
#include "game/state/program.h"
#include "machine/machine.h"
#include "session/replaying_backend.h"
#include "session/session_record.h"
#include "support/run_froze.h"
#include "support/temp_folder.h"

namespace froze {
namespace {

namespace fs = std::filesystem;

// The replay brings the keys; this clock counts the input calls, so that a replay that lost its
// end fails the test instead of running on.
class CountingClock : public VirtualClockBackend {
public:
    explicit CountingClock(std::uint64_t limit) : limit_(limit) {}
    void keyboardRead(bool) override {
        if (++reads_ > limit_) throw ProgramEnd{-1, "more keyboard reads than the whole record's replay made"};
    }
    std::uint64_t reads() const { return reads_; }

private:
    std::uint64_t limit_;
    std::uint64_t reads_ = 0;
};

struct Replayed {
    int status = 0;
    std::string message;
    std::uint64_t reads = 0;
};

// Runs in a folder that holds the game's files.
Replayed replay(SessionRecord record, std::uint64_t readLimit) {
    CountingClock clock(readLimit);
    ReplayingBackend replaying(clock, std::move(record), nullptr);
    Machine machine(replaying);
    Program program(machine);
    const ProgramEnd end = runToEnd(program);
    return {end.status, end.message, clock.reads()};
}

// Where to cut a record: every byte of its first 256 and last 24 bytes (the header, the first-line
// check, the stop and end lines), every byte within 2 of each 64 KiB piece that the reader
// reads at a time, and every byte of every `lineStride`-th line with its line feed (each of
// those lines' ends is a cut that replays). Every position costs a read of the record up to it.
std::set<std::size_t> cutPositions(const std::string& record, std::size_t lineStride) {
    std::set<std::size_t> positions;
    const std::size_t head = 256, tail = 24;
    for (std::size_t at = 0; at <= record.size(); ++at)
        if (at < head || at + tail > record.size()) positions.insert(at);
    constexpr std::size_t piece = 64 * 1024;
    for (std::size_t boundary = piece; boundary < record.size(); boundary += piece)
        for (std::size_t at = boundary - 2; at <= boundary + 2 && at <= record.size(); ++at) positions.insert(at);
    std::size_t line = 0;
    for (std::size_t start = 0; start < record.size(); ++line) {
        const std::size_t end = std::min(record.find('\n', start), record.size() - 1) + 1;
        if (line % lineStride == 0)
            for (std::size_t at = start + 1; at <= end; ++at) positions.insert(at);
        start = end;
    }
    return positions;
}

// The headless record (about 2 KB) is cut at every byte; each cut of a window record reads up
// to 370 KB, so at every byte of those the sanitizer build would take hours: their lines are
// sampled, a stride apart.
struct StoredRecord {
    const char* name;
    std::size_t lineStride;
};

class RecordCuts : public ::testing::TestWithParam<StoredRecord> {};

// Records a headless session of the newer format in `folder`.
std::string headlessRecord(const testing::TempFolder& folder) {
    const std::string path = folder / "headless.record";
    const testing::RunResult run =
        testing::runFroze({"--headless", "--data", folder.directory(), "--keys",
                           "1 space wait:1 enter enter enter right*3 x*30 left*2 wait:2 x*50 left", "--record", path});
    EXPECT_EQ(run.status, 0) << run.err;
    return testing::readWholeFile(path);
}

TEST_P(RecordCuts, EachCutIsRefusedAsCutOrReplaysAsFarAsItGoes) {
    const testing::WorkingFolder folder("record-cuts", {"froze.bmp", "froze.qvx", "win.bmp"});
    const std::string name = GetParam().name;
    const std::string whole = name == "headless"
                                  ? headlessRecord(folder)
                                  : testing::readWholeFile(fs::path(FROZE_TEST_DIR) / "sessions" / (name + ".record"));
    ASSERT_GT(whole.size(), 1000u) << name;
    const Replayed all = replay(loadSessionRecord(folder.write("whole.record", whole)), UINT64_MAX);
    ASSERT_EQ(all.status, 0) << all.message;
    const std::uint64_t readLimit = 2 * all.reads + 20000;

    // From the longest cut to the shortest, each made by shortening the one before.
    const std::string path = folder.write("cut.record", whole);
    const std::set<std::size_t> positions = cutPositions(whole, GetParam().lineStride);
    std::size_t replays = 0;
    for (auto at = positions.rbegin(); at != positions.rend(); ++at) {
        const std::size_t size = *at;
        fs::resize_file(path, size);
        const std::string_view cut = std::string_view(whole).substr(0, size);
        const std::size_t line = static_cast<std::size_t>(std::count(cut.begin(), cut.end(), '\n')) + 1;
        try {
            SessionRecord record = loadSessionRecord(path);
            ASSERT_TRUE(cut.ends_with('\n')) << size << " bytes read as a record";
            const Replayed replayed = replay(std::move(record), readLimit);
            EXPECT_EQ(replayed.status, 0) << size << " bytes: " << replayed.message;
            ++replays;
        } catch (const RecordError& error) {
            const std::string message = error.what();
            if (cut.ends_with('\n')) {
                EXPECT_LE(line, 4u) << size << " bytes: " << message;
            } else if (cut.starts_with("froze-record ")) {
                EXPECT_NE(message.find("cut in the middle of line " + std::to_string(line)), std::string::npos)
                    << size << " bytes: " << message;
            } else {
                EXPECT_NE(message.find("not a session record"), std::string::npos) << size << " bytes: " << message;
            }
        }
    }
    EXPECT_GT(replays, 10u);
}

INSTANTIATE_TEST_SUITE_P(StoredAndHeadless, RecordCuts,
                         ::testing::Values(StoredRecord{"practice_closed", 300}, StoredRecord{"beginner_level", 20000},
                                           StoredRecord{"headless", 1}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace froze
