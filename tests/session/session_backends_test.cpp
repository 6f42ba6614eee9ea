#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <string>

#include "machine/machine.h"
#include "session/recording_backend.h"
#include "session/replaying_backend.h"
#include "support/fake_backend.h"
#include "support/temp_folder.h"

namespace froze {
namespace {

// Like a window: the clock moves on by itself at every reading, waits overrun their deadline,
// and keys arrive during waits as well as during keyboard reads.
class WindowLikeBackend : public testing::FakeBackend {
public:
    double now() override {
        clock_ += 0.00031;
        return wholeMicroseconds ? std::round(clock_ * 1e6) / 1e6 : clock_;
    }
    void waitUntil(double deadline) override {
        ++calls_;
        clock_ = std::max(clock_, deadline) + 0.0007;
        arrive();
    }
    void keyboardRead(bool) override {
        ++calls_;
        if (calls_ > 400) throw ProgramEnd{0, "window closed"};
        arrive();
    }
    void attach(const Screen& screen, KeyInput& keys) override {
        FakeBackend::attach(screen, keys);
        keys_ = &keys;
    }
    std::map<int, Key> arrivals;     // by input call
    bool wholeMicroseconds = false;  // as the window's clock counts

private:
    void arrive() {
        if (const auto key = arrivals.find(calls_); key != arrivals.end()) keys_->push(key->second);
    }
    double clock_ = 0.0;
    int calls_ = 0;
    KeyInput* keys_ = nullptr;
};

// A stretch of program that depends on every clock reading and on when each key arrived, and
// writes down what it saw.
std::string playSomething(Machine& machine) {
    std::string seen;
    try {
        for (int round = 0; round < 40; ++round) {
            machine.playMusicString(round % 3 ? "p64" : "l64 c");
            if (round == 5) machine.waitForKey();
            seen += machine.readKey() + "|" + std::to_string(machine.secondsSinceMidnight()) + " ";
            machine.writeFmRegister(0xA0, round);
        }
        for (;;) seen += machine.readKey() + ",";
    } catch (const ProgramEnd& end) {
        seen += "end " + std::to_string(end.status);
    }
    return seen;
}

TEST(SessionBackends, AReplayOnAVirtualClockSeesWhatTheWindowSessionSaw) {
    for (const bool wholeMicroseconds : {false, true}) {
        SCOPED_TRACE(wholeMicroseconds ? "whole microseconds" : "any double");
        WindowLikeBackend window;
        window.wholeMicroseconds = wholeMicroseconds;
        window.arrivals = {{3, "a"}, {40, "b"}, {41, "c"}, {90, extendedKey(scan::up)}, {200, "d"}};
        const testing::ScratchFile scratch;
        std::FILE* file = scratch.get();
        SessionRecordWriter writer(file);
        RecordingBackend recording(window, writer, OplCore::Nuked);
        Machine recorded(recording);
        const std::string original = playSomething(recorded);
        recording.finish(0);
        ASSERT_TRUE(writer.ok());
        const std::string text = scratch.writtenSoFar();
        ASSERT_NE(original.find("b"), std::string::npos) << original;

        // Keys that the backend under the replay delivers are not the session's.
        testing::FakeBackend headless({"x", "y", "z"});
        headless.endWhenKeysUsedUp = false;
        ReplayingBackend replaying(headless, parseSessionRecord(text), nullptr);
        Machine replayed(replaying);
        EXPECT_EQ(playSomething(replayed), original);
        EXPECT_EQ(headless.fmWrites(), window.fmWrites());
        // Whole microseconds are written as steps from the current time, none whole.
        if (wholeMicroseconds) {
            EXPECT_EQ(text.find('.'), std::string::npos) << text.substr(0, 300);
        }
    }
}

TEST(SessionBackends, AReplayLedOffItsPathEndsInsteadOfWaitingForAKeyForEver) {
    testing::FakeBackend headless;
    headless.endWhenKeysUsedUp = false;
    const testing::ScratchFile scratch;
    std::FILE* warnings = scratch.get();
    ReplayingBackend replaying(headless, parseSessionRecord("froze-record 1\nopl nuked\nstart 0\nt\nt\nt\nend 0\n"),
                               warnings);
    Machine machine(replaying);
    EXPECT_THROW(machine.waitForKey(), ProgramEnd);
    EXPECT_EQ(scratch.writtenSoFar(),
              "froze: warning: the replay waits for a key that the record does not hold; it ends here\n");
}

// The page takes keys while the program waits for a file, between two input calls: the record
// gives such a key to the next call, and the queue gets it there, as the replay will.
TEST(SessionBackends, AKeyTypedBetweenInputCallsIsRecordedAndDeliveredInTheNext) {
    struct BetweenCalls : testing::FakeBackend {
        void attach(const Screen& screen, KeyInput& keys) override {
            FakeBackend::attach(screen, keys);
            input = &keys;
        }
        void fileWanted(const std::string&) override { input->push("f"); }
        KeyInput* input = nullptr;
    } page;
    page.endWhenKeysUsedUp = false;
    const testing::ScratchFile scratch;
    SessionRecordWriter writer(scratch.get());
    RecordingBackend recording(page, writer, OplCore::Nuked);
    const Screen screen;
    KeyQueue keys;
    recording.attach(screen, keys);
    recording.keyboardRead(false);
    recording.fileWanted("froze.qvx");
    EXPECT_TRUE(keys.empty());
    recording.keyboardRead(false);
    ASSERT_EQ(keys.size(), 1u);
    recording.finish(0);
    EXPECT_EQ(parseSessionRecord(scratch.writtenSoFar()).keys.nextCall(), 2u);
}

// A few bytes of record can promise readings, a key or a stop ever so far on; the program waits
// for them at a still screen, polling (readings that never move the clock) or waiting for a
// press. The replay ends after a day of program time with nothing from the record.
TEST(SessionBackends, AReplayEndsADayAfterTheRecordLastGaveItAnything) {
    const std::string header = "froze-record 2\nopl nuked\nstart 43200\n";
    const struct {
        std::string record;
        bool waitingForPress;
    } cases[] = {
        {header + "t =*18446744073709551615\n", false},
        {header + "t\nstop 18446744073709551615\nend 0\n", true},
        {header + "t\nkey 18446744073709551615 x\nend 0\n", true},
        {header + "t =*18446744073709551615\nkey 18446744073709551615 x\nend 0\n", false},
    };
    for (const auto& [record, waitingForPress] : cases) {
        SCOPED_TRACE(record);
        testing::FakeBackend headless;
        headless.endWhenKeysUsedUp = false;
        const testing::ScratchFile scratch;
        std::FILE* warnings = scratch.get();
        ReplayingBackend replaying(headless, parseSessionRecord(record), warnings);
        Machine machine(replaying);
        try {
            for (;;) {
                if (waitingForPress)
                    machine.waitForKey();
                else
                    machine.readKey();
            }
        } catch (const ProgramEnd& end) {
            EXPECT_EQ(end.status, 0);
        }
        EXPECT_GT(headless.now(), ReplayingBackend::longestSilentRecordSeconds);
        EXPECT_LT(headless.now(), ReplayingBackend::longestSilentRecordSeconds + 1.0);
        EXPECT_EQ(scratch.writtenSoFar(),
                  "froze: warning: the replay has run a day of program time without a key or a clock reading from "
                  "the record; it ends here\n");
    }
}

// The names of files in the warnings show escaped: a record may name anything.
TEST(SessionBackends, AReplaysFileWarningsShowHostileNamesEscapedInOneLine) {
    const std::string header = "froze-record 2\nopl nuked\nstart 43200\n";
    const std::string hostile = "a\nfroze: forged\x1b[2J";
    const struct {
        std::string record, warning;
    } cases[] = {
        {header + "t\n",
         "froze: warning: the recorded session did not open 'a\\x0afroze: forged\\x1b[2J' here; the replay may go "
         "its own way\n"},
        {header + "file 5 00000001 a\\x0afroze: forged\\x1b[2J\n",
         "froze: warning: 'a\\x0afroze: forged\\x1b[2J' differs from the file of the recorded session (0 bytes "
         "instead of 5, or other bytes); the replay may go its own way\n"},
    };
    const testing::WorkingFolder folder("hostile-file");
    for (const auto& [record, warning] : cases) {
        testing::FakeBackend headless;
        const testing::ScratchFile scratch;
        ReplayingBackend replaying(headless, parseSessionRecord(record), scratch.get());
        replaying.fileOpened(hostile);
        EXPECT_EQ(scratch.writtenSoFar(), warning);
    }
}

// A record that types more keys in one input call than a keyboard's buffer holds (none written
// here does) fills the buffer and loses the rest, as that keyboard would, instead of queueing
// them all: the replay takes no more memory than its record.
TEST(SessionBackends, AReplayQueuesNoMoreKeysThanTheKeyboardsBufferHolds) {
    std::string record = "froze-record 2\nopl nuked\nstart 43200\n";
    for (int i = 0; i < 1000; ++i) record += "key 1 " + std::string(1, static_cast<char>('a' + i % 26)) + "\n";
    record += "t\nkey 2 z\nend 0\n";
    testing::FakeBackend headless;
    headless.endWhenKeysUsedUp = false;
    const testing::ScratchFile scratch;
    std::FILE* warnings = scratch.get();
    ReplayingBackend replaying(headless, parseSessionRecord(record), warnings);
    const Screen screen;
    KeyQueue keys;
    replaying.attach(screen, keys);
    replaying.keyboardRead(false);
    EXPECT_EQ(keys.size(), KeyQueue::capacity);
    EXPECT_EQ(keys.pop(), "a");
    replaying.keyboardRead(false);
    EXPECT_EQ(keys.size(), KeyQueue::capacity);
    EXPECT_EQ(scratch.writtenSoFar(),
              "froze: warning: the record types more keys at once than the keyboard's buffer holds; the replay may "
              "go its own way\n");
}

}  // namespace
}  // namespace froze
