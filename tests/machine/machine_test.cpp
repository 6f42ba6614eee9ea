/*
 * Checks the sound, keyboard, clock and trace of Machine against a FakeBackend, whose clock moves
 * when a test advances it or the machine waits, so elapsed time can be compared as a plain number.
 * Each test builds the backend first and hands it to the machine, then reads the backend's time
 * and recorded tones to see what the machine did. Two derived backends change one call each,
 * waking late from a wait or holding back a key press, to reach further timing cases.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "machine/machine.h"
#include "support/fake_backend.h"
#include "support/temp_folder.h"

namespace froze {
namespace {

using testing::FakeBackend;

constexpr double frame = Machine::frameSeconds;

// At the standard tempo a whole note lasts 2 s, so p14, p55 and p20 last 1/7, 2/55 and 0.1 s.
// EXPECT_EQ compares the doubles exactly, so the lengths must be added in this order with no
// rounding to frames in between.
TEST(MachineToneTest, PausesInARowAddUpExactly) {
    FakeBackend backend;
    Machine machine(backend);
    machine.playMusicString("p14");
    machine.playMusicString("p55");
    machine.playMusicString("p20");
    EXPECT_EQ(backend.now(), 1.0 / 7.0 + 2.0 / 55.0 + 0.1);
    EXPECT_TRUE(backend.tones().empty());
}

TEST(MachineToneTest, TheFirstPauseLastsItsWholeLengthHoweverSoonAfterTheStartItComes) {
    // No string has ended yet, so there is no earlier end to go on from. Were time 0 taken for
    // one, the pause begun at 0.005 would end at 0.1 instead of 0.105.
    for (const double start : {0.0, 0.005, frame * 0.99}) {
        SCOPED_TRACE(start);
        FakeBackend backend;
        Machine machine(backend);
        backend.advance(start);
        machine.playMusicString("p20");
        EXPECT_DOUBLE_EQ(backend.now(), start + 0.1);
    }
}

TEST(MachineToneTest, TonesSoundForSevenEighthsOfTheirLength) {
    FakeBackend backend;
    Machine machine(backend);
    machine.playMusicString("l32 o4 d");
    machine.playMusicString("l32 o2 e");
    ASSERT_EQ(backend.tones().size(), 2u);
    const FakeBackend::Tone& high = backend.tones()[0];
    const FakeBackend::Tone& low = backend.tones()[1];
    // An l32 note lasts 2/32 = 1/16 s and sounds for 7/8 of that, 7/128 s. The second tone starts
    // at 1/16, after the silent eighth, and the foreground wait covers that silence too, which
    // brings the clock to 1/8.
    EXPECT_DOUBLE_EQ(high.start, 0.0);
    EXPECT_DOUBLE_EQ(high.end, 7.0 / 128.0);
    EXPECT_NEAR(high.frequency, 1174.66, 0.005);
    EXPECT_DOUBLE_EQ(low.start, 1.0 / 16.0);
    EXPECT_DOUBLE_EQ(low.end, 1.0 / 16.0 + 7.0 / 128.0);
    EXPECT_NEAR(low.frequency, 329.63, 0.005);
    EXPECT_DOUBLE_EQ(backend.now(), 1.0 / 8.0);
}

// A host that returns from every wait a little after the deadline.
class LateWakingBackend : public FakeBackend {
public:
    explicit LateWakingBackend(double late) : late_(late) {}
    // The base call brings the clock to the deadline and late_ is added on top, so after a wait
    // now() is later than the end of the note.
    void waitUntil(double deadline) override {
        FakeBackend::waitUntil(deadline);
        advance(late_);
    }

private:
    double late_;
};

// Woken late within a frame, the next string goes on from where the last one ended, so music
// keeps its tempo; a string that comes later than that starts when it comes.
TEST(MachineToneTest, AStringAfterALateWakeGoesOnFromTheLastEndWithinAFrame) {
    const double firstEnd = 1.0 / 16.0;  // l32 at the standard tempo
    for (const auto& [late, expectedStart] :
         {std::pair{0.3 * frame, firstEnd}, {0.95 * frame, firstEnd}, {1.5 * frame, firstEnd + 1.5 * frame}}) {
        SCOPED_TRACE(late / frame);
        LateWakingBackend backend(late);
        Machine machine(backend);
        machine.playMusicString("l32 o4 d");
        machine.playMusicString("l32 o4 e");
        ASSERT_EQ(backend.tones().size(), 2u);
        EXPECT_DOUBLE_EQ(backend.tones()[1].start, expectedStart);
        // The second wait wakes late as well, so its delay comes on top of the note's end.
        EXPECT_DOUBLE_EQ(backend.now(), expectedStart + firstEnd + late);
    }
}

TEST(MachineToneTest, BackgroundNotesPlayOnAndForegroundOnesQueueBehindThem) {
    FakeBackend backend;
    Machine machine(backend);
    // Two legato quarter notes fill 0 to 1.0 s while the call returns at once. The foreground note
    // asked for at 0.25 queues at 1.0, and its call returns when it ends at 1.5.
    machine.playMusicString("mb ml c c");
    EXPECT_EQ(backend.now(), 0.0);
    backend.advance(0.25);
    machine.playMusicString("mf ml c");
    EXPECT_DOUBLE_EQ(backend.now(), 1.5);
    ASSERT_EQ(backend.tones().size(), 3u);
    EXPECT_DOUBLE_EQ(backend.tones()[2].start, 1.0);
}

TEST(MachineToneTest, AMalformedStringRaisesWithoutPlaying) {
    FakeBackend backend;
    Machine machine(backend);
    // The c is valid and comes first, yet it must not sound, so the whole string has to be parsed
    // before a note is played.
    EXPECT_THROW(machine.playMusicString("c o9"), RuntimeError);
    EXPECT_EQ(backend.now(), 0.0);
    EXPECT_TRUE(backend.tones().empty());
}

TEST(MachineKeyboardTest, EmptyPollsInARowRunAtTheFrameRate) {
    FakeBackend backend;
    // Lets polls go on with no scripted key left; otherwise running out of keys ends the program,
    // as the next test expects.
    backend.endWhenKeysUsedUp = false;
    Machine machine(backend);
    // These are 71 polls but 70 waits, since the first has no empty poll before it, and 70 frames
    // make 1 s.
    for (int poll = 0; poll <= 70; ++poll) EXPECT_EQ(machine.readKey(), "");
    EXPECT_NEAR(backend.now(), 1.0, 1e-9);

    // A key comes at once, and the empty poll right after it does not wait either.
    backend.type("x");
    EXPECT_EQ(machine.readKey(), "x");
    EXPECT_EQ(machine.readKey(), "");
    EXPECT_NEAR(backend.now(), 1.0, 1e-9);
    EXPECT_EQ(machine.readKey(), "");
    EXPECT_NEAR(backend.now(), 1.0 + frame, 1e-9);

    // Time spent elsewhere since the last empty poll counts towards the frame.
    backend.advance(frame / 2);
    // Half the frame has gone by, so the poll waits for the other half; after a whole frame,
    // below, it does not wait.
    EXPECT_EQ(machine.readKey(), "");
    EXPECT_NEAR(backend.now(), 1.0 + 2 * frame, 1e-9);
    backend.advance(frame);
    EXPECT_EQ(machine.readKey(), "");
    EXPECT_NEAR(backend.now(), 1.0 + 3 * frame, 1e-9);
}

TEST(MachineKeyboardTest, QueuedKeysComeOldestFirstWithExtendedKeysAsNulAndScanCode) {
    FakeBackend backend({"a", extendedKey(scan::up), "\r", extendedKey(scan::right)});
    Machine machine(backend);
    // Each wait takes one press from the script into the machine's queue, where readKey finds them
    // in order.
    for (int press = 0; press < 4; ++press) machine.waitForKey();
    EXPECT_EQ(machine.readKey(), "a");
    // The length is given because the string starts with a NUL, at which a plain literal would
    // end.
    EXPECT_EQ(machine.readKey(), std::string("\0H", 2));
    EXPECT_EQ(machine.readKey(), "\r");
    EXPECT_EQ(machine.readKey(), std::string("\0M", 2));
    EXPECT_EQ(backend.now(), 0.0);
    EXPECT_TRUE(testing::endsWhenTheKeysRunOut([&] { machine.readKey(); }));
}

// Keys become available only from a given program time on.
class LateKeyBackend : public FakeBackend {
public:
    LateKeyBackend(Key key, double pressedAt) : FakeBackend({std::move(key)}), pressedAt_(pressedAt) {}
    void keyboardRead(bool waitingForPress) override {
        if (now() >= pressedAt_) FakeBackend::keyboardRead(waitingForPress);
    }

private:
    double pressedAt_;
};

TEST(MachineKeyboardTest, WaitForKeyEndsOnThePressAndLeavesTheKeyQueued) {
    LateKeyBackend backend("q", 0.31);
    Machine machine(backend);
    machine.waitForKey();
    // At 70 frames a second, 0.31 s is 21.7 frames, so the press is noticed at the 22nd.
    EXPECT_NEAR(backend.now(), 22 * frame, 1e-9);
    EXPECT_EQ(machine.readKey(), "q");
    EXPECT_NEAR(backend.now(), 22 * frame, 1e-9);
}

TEST(MachineKeyboardTest, AKeyQueuedBeforeWaitForKeyDoesNotEndIt) {
    FakeBackend backend({"a"});
    Machine machine(backend);
    machine.waitForKey();
    // The wait goes on reading the keyboard for a new press, and the script has none.
    EXPECT_TRUE(testing::endsWhenTheKeysRunOut([&] { machine.waitForKey(); }));
    EXPECT_EQ(machine.readKey(), "a");
}

TEST(MachineClockTest, SecondsSinceMidnightCountsHundredthsAndWrapsAtMidnight) {
    FakeBackend backend({}, 86399.5);
    Machine machine(backend);
    EXPECT_EQ(machine.secondsSinceMidnight(), 86399.5f);
    // The clock stands at 86399.759, which is cut to hundredths, not rounded to .76. Half a second
    // later it is 86400.259, and taking off the day's 86400 s leaves 0.25.
    backend.advance(0.259);
    EXPECT_EQ(machine.secondsSinceMidnight(), 86399.75f);
    backend.advance(0.5);
    EXPECT_EQ(machine.secondsSinceMidnight(), 0.25f);
    backend.advance(3600.0);
    EXPECT_EQ(machine.secondsSinceMidnight(), 3600.25f);
}

TEST(MachineTraceTest, EventsAreWrittenWithTheirTimeOfDay) {
    const testing::ScratchFile scratch;
    std::FILE* file = scratch.get();
    FakeBackend backend({extendedKey(scan::left), "q"}, 43200.0);
    Machine machine(backend, Trace(file));
    machine.setScreenMode(12);
    machine.playMusicString("p20");
    EXPECT_EQ(machine.readKey(), std::string("\0K", 2));
    machine.seedRandom(43200.51f);
    machine.writeFmRegister(0x1B0, 0x2A);
    machine.openBinaryFile("no such file");
    machine.deleteFile("no such file");
    EXPECT_EQ(machine.readKey(), "q");

    // Goes back to the start for reading, which also writes out what the stream still buffers.
    std::rewind(file);
    std::string written;
    // An int keeps EOF apart from a byte of value 0xFF.
    for (int c = std::fgetc(file); c != EOF; c = std::fgetc(file)) written.push_back(static_cast<char>(c));
    EXPECT_EQ(written,
              "43200.0000 mode 12\n"
              "43200.0000 play p20\n"
              "43200.1000 key left\n"
              "43200.1000 seed 43200.51\n"
              "43200.1000 fm b0 2a\n"
              "43200.1000 open no such file\n"
              "43200.1000 delete no such file\n"
              "43200.1000 key q\n");
}

}  // namespace
}  // namespace froze
