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
    void attach(const Screen& screen, KeyQueue& keys) override {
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
    KeyQueue* keys_ = nullptr;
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

}  // namespace
}  // namespace froze
