// Real records cut short at every byte, as a killed program or a full disk leaves them: each cut
// is read as replays read it and replayed in-process when it reads, so that the sanitizer build
// sees every end of the reader's and the replay's paths.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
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

// The stored window record, and two made headless: the first version's readings from a window
// and the other emulator, the second's runs of readings with the game played or practised.
struct StoredRecord {
    const char* name;
    const char* keys;  // for a record made here; none for a stored one
    const char* opl;
};

// The cuts of a record from the first byte to the last, in parts tested apart; each cut that reads
// replays up to itself, so the later cuts cost more, and the parts are shorter as they go.
struct CutPart {
    StoredRecord record;
    int part = 0;
    int parts = 1;
};

class RecordCuts : public ::testing::TestWithParam<CutPart> {};
class RecordFileCuts : public ::testing::TestWithParam<StoredRecord> {};

std::string recordNamed(const StoredRecord& stored, const testing::TempFolder& folder) {
    if (!stored.keys)
        return testing::readWholeFile(fs::path(FROZE_TEST_DIR) / "sessions" / (std::string(stored.name) + ".record"));
    const std::string path = folder / "made.record";
    const testing::RunResult run = testing::runFroze(
        {"--headless", "--data", folder.directory(), "--opl", stored.opl, "--keys", stored.keys, "--record", path});
    EXPECT_EQ(run.status, 0) << run.err;
    return testing::readWholeFile(path);
}

// The reader takes the record a byte at a time; at each byte a copy of it ends there. A cut that
// reads is replayed.
TEST_P(RecordCuts, EachCutIsRefusedAsCutOrReplaysAsFarAsItGoes) {
    const testing::WorkingFolder folder("record-cuts", {"froze.bmp", "froze.qvx", "win.bmp"});
    const auto& [stored, part, parts] = GetParam();
    const std::string whole = recordNamed(stored, folder);
    ASSERT_GT(whole.size(), 500u);
    const auto partStart = [&](int index) {
        return static_cast<std::size_t>(static_cast<double>(whole.size()) * std::sqrt(double(index) / parts));
    };
    const std::size_t from = partStart(part), to = part + 1 == parts ? whole.size() + 1 : partStart(part + 1);
    const Replayed all = replay(parseSessionRecord(whole), UINT64_MAX);
    ASSERT_EQ(all.status, 0) << all.message;
    const std::uint64_t readLimit = 2 * all.reads + 20000;

    SessionRecordReader reader;
    std::size_t line = 1, replays = 0;
    for (std::size_t size = 0; size < to; ++size) {
        const std::string_view cut = std::string_view(whole).substr(0, size);
        if (size >= from) {
            try {
                SessionRecord record = SessionRecordReader(reader).finish();
                ASSERT_TRUE(cut.ends_with('\n')) << size << " bytes read as a record";
                const Replayed replayed = replay(std::move(record), readLimit);
                ASSERT_EQ(replayed.status, 0) << size << " bytes: " << replayed.message;
                // Taken a byte at a time, the whole record replays as it does read at once.
                if (size == whole.size()) {
                    EXPECT_EQ(replayed.reads, all.reads);
                }
                ++replays;
            } catch (const RecordError& error) {
                const std::string message = error.what();
                if (cut.ends_with('\n')) {
                    ASSERT_LE(line, 3u) << size << " bytes: " << message;
                    ASSERT_EQ(message.find("line " + std::to_string(line) + ": missing"), 0u)
                        << size << " bytes: " << message;
                } else if (cut.starts_with("froze-record ")) {
                    ASSERT_EQ(message, "the record is cut in the middle of line " + std::to_string(line))
                        << size << " bytes";
                } else {
                    ASSERT_NE(message.find("not a session record"), std::string::npos) << size << " bytes: " << message;
                }
            }
        }
        if (size == whole.size()) break;
        reader.read(std::string_view(whole).substr(size, 1));
        if (whole[size] == '\n') ++line;
    }
    EXPECT_GT(replays, 0u);
}

// The file reader reads a record in pieces of 64 KiB: cut files around the pieces' ends, and at the
// first and last bytes, say what the reader says of the same bytes.
TEST_P(RecordFileCuts, ACutFileReadsAsItsBytesDo) {
    const testing::WorkingFolder folder("record-file-cuts", {"froze.bmp", "froze.qvx", "win.bmp"});
    const std::string whole = recordNamed(GetParam(), folder);
    std::set<std::size_t> sizes;
    for (std::size_t at = 0; at <= whole.size(); ++at)
        if (at < 64 || at + 8 > whole.size()) sizes.insert(at);
    constexpr std::size_t piece = 64 * 1024;
    for (std::size_t boundary = piece; boundary < whole.size(); boundary += piece)
        for (std::size_t at = boundary - 2; at <= boundary + 2 && at <= whole.size(); ++at) sizes.insert(at);
    const std::string path = folder.write("cut.record", whole);
    for (auto size = sizes.rbegin(); size != sizes.rend(); ++size) {
        fs::resize_file(path, *size);
        const std::string_view cut = std::string_view(whole).substr(0, *size);
        std::string fromFile = "read", fromBytes = "read";
        try {
            loadSessionRecord(path);
        } catch (const RecordError& error) {
            fromFile = error.what();
        }
        try {
            parseSessionRecord(cut);
        } catch (const RecordError& error) {
            fromBytes = "cannot replay '" + path + "': " + error.what();
        }
        EXPECT_EQ(fromFile, fromBytes) << *size << " bytes";
    }
}

const StoredRecord practiceClosed{"practice_closed", nullptr, nullptr};
// Too long to replay at each line's end (some 14 minutes under the sanitizer build), but the one
// record of several pieces.
const StoredRecord beginnerLevel{"beginner_level", nullptr, nullptr};
const StoredRecord headlessLevel{"headless_level",
                                 "1 space wait:1 enter enter enter right*3 x*30 left*2 wait:2 x*50 left", "nuked"};
const StoredRecord headlessPractice{"headless_practice",
                                    "1 space wait:1 down enter wait:3 x*20 right*4 wait:2 esc wait:1", "mame"};

INSTANTIATE_TEST_SUITE_P(StoredAndHeadless, RecordCuts,
                         ::testing::Values(CutPart{practiceClosed, 0, 3}, CutPart{practiceClosed, 1, 3},
                                           CutPart{practiceClosed, 2, 3}, CutPart{headlessLevel},
                                           CutPart{headlessPractice}),
                         [](const auto& info) {
                             const CutPart& cut = info.param;
                             return std::string(cut.record.name) +
                                    (cut.parts == 1 ? "" : "_part" + std::to_string(cut.part + 1));
                         });

INSTANTIATE_TEST_SUITE_P(StoredAndHeadless, RecordFileCuts,
                         ::testing::Values(practiceClosed, beginnerLevel, headlessLevel, headlessPractice),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace froze
