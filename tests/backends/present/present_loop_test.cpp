#include "backends/present/present_loop.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "backends/headless/virtual_clock.h"
#include "machine/typematic.h"

namespace froze {
namespace {

constexpr double refresh = 1.0 / 60.0;
constexpr double frame = 1.0 / 70.0;

struct FakeKeyboard {
    void deliverRepeats(double now, KeyInput& keys) { typematic.deliverRepeats(now, keys); }
    bool keyHeld() const { return typematic.repeating(); }
    Typematic typematic;
};

struct Sleep {
    double from, until;
    bool precise;
};

// A device on a virtual clock: a sleep moves the clock to its end, or to the next key the test
// has it type, and may wake late; drawing a frame takes `drawCost`.
class FakeDevice {
public:
    explicit FakeDevice(KeyInput& keys) : keys_(keys) {}

    double now() const { return clock.now(); }
    void takeInput() {
        ++inputsTaken;
        typeDueKeys();
    }
    void sleepUntil(double until, bool precise) {
        sleeps.push_back({clock.now(), until, precise});
        const double wake = pressAt.empty() ? until : std::min(until, pressAt.begin()->first);
        clock.waitUntil(wake + lateness);
        typeDueKeys();
    }
    bool takeInputNews() { return std::exchange(news_, false); }
    bool closeRequested() const { return closed; }
    bool wantsPresent(const Screen& screen) const { return shown_ != screen.version(); }
    bool present(const Screen& screen, double t) {
        shown_ = screen.version();
        frames.push_back(t);
        clock.waitUntil(t + drawCost);
        return true;
    }
    SoundSink* audioOutput() { return output; }
    FakeKeyboard& keyboard() { return keyboard_; }

    VirtualClock clock{0.0};
    std::map<double, Key> pressAt;  // keys pressed (and held) at these times
    double lateness = 0.0;
    double drawCost = 0.0;
    bool closed = false;
    SoundSink* output = nullptr;
    std::vector<Sleep> sleeps;
    std::vector<double> frames;
    int inputsTaken = 0;

private:
    void typeDueKeys() {
        while (!pressAt.empty() && pressAt.begin()->first <= clock.now()) {
            keyboard_.typematic.press(1, pressAt.begin()->second, pressAt.begin()->first, keys_);
            pressAt.erase(pressAt.begin());
            news_ = true;
        }
    }

    KeyInput& keys_;
    FakeKeyboard keyboard_;
    std::uint64_t shown_ = ~std::uint64_t{0};
    bool news_ = false;
};

constexpr LoopPolicy windowLike{.longestStillSlackSeconds = 0.25};
constexpr LoopPolicy pageLike{.longestStillSlackSeconds = 30.0,
                              .longestBusyStretchSeconds = 0.05,
                              .waitsTakeInput = false,
                              .framesMayDelayFrameWaits = true,
                              .presentsDuringReads = false};

struct Attached {
    explicit Attached(LoopPolicy policy = windowLike) : loop(policy, refresh) { loop.attach(screen, keys); }
    FakeDevice& device() { return loop.device(); }
    Screen screen;
    KeyQueue keys;
    PresentLoop<FakeDevice> loop;
};

TEST(PresentLoopTest, APauseEndsOnItsDeadlineAndAFrameThatWouldMakeItLateGoesOutAfter) {
    Attached a;
    a.device().drawCost = 0.004;
    a.loop.waitUntil(0.5);
    EXPECT_EQ(a.device().clock.now(), 0.5);
    EXPECT_EQ(a.device().frames, std::vector<double>{0.0});
    ASSERT_FALSE(a.device().sleeps.empty());
    EXPECT_TRUE(a.device().sleeps.back().precise);

    // 3 ms before the deadline a 4.5 ms frame (cost and margin) waits.
    a.device().clock.waitUntil(0.997);
    a.screen.clear();
    a.loop.waitUntil(1.0);
    EXPECT_EQ(a.device().clock.now(), 1.0);
    EXPECT_EQ(a.device().frames.size(), 1u);
    a.loop.keyboardRead();
    EXPECT_EQ(a.device().frames, (std::vector<double>{0.0, 1.0}));
}

TEST(PresentLoopTest, FramesGoOutAtMostOnceARefresh) {
    Attached a;
    double deadline = 0.0;
    for (int i = 0; i < 70; ++i) {
        a.screen.clear();
        a.loop.waitUntil(deadline += frame);
    }
    const std::vector<double>& frames = a.device().frames;
    EXPECT_GE(frames.size(), 55u);
    for (std::size_t i = 1; i < frames.size(); ++i) EXPECT_GE(frames[i] - frames[i - 1], refresh - 1e-9);
}

// A polling loop at a still, silent screen wakes later and later, up to the policy's longest
// slack; a key ends the wait at once, and sound or a change on the screen keeps waits on time.
TEST(PresentLoopTest, AStillScreensPollingWaitsStretchUntilAKeyOrASound) {
    for (const LoopPolicy policy : {windowLike, pageLike}) {
        SCOPED_TRACE(policy.longestStillSlackSeconds);
        Attached a(policy);
        double longestOverrun = 0.0;
        while (a.device().clock.now() < 120.0) {
            const double deadline = a.device().clock.now() + frame;
            a.loop.waitUntil(deadline);
            longestOverrun = std::max(longestOverrun, a.device().clock.now() - deadline);
        }
        EXPECT_NEAR(longestOverrun, policy.longestStillSlackSeconds, 1e-9);

        a.device().pressAt[a.device().clock.now() + 0.001] = "k";
        const double deadline = a.device().clock.now() + frame;
        a.loop.waitUntil(deadline);
        EXPECT_EQ(a.device().clock.now(), deadline);
        EXPECT_EQ(a.keys.pop(), "k");

        a.loop.sound().speakerTone(a.device().clock.now(), a.device().clock.now() + 10.0, 440.0);
        while (a.device().clock.now() < 130.0) {
            const double next = a.device().clock.now() + frame;
            a.loop.waitUntil(next);
            ASSERT_EQ(a.device().clock.now(), next);
            a.keys = KeyQueue();
        }
    }
}

TEST(PresentLoopTest, KeysBeforeAttachOrAfterDetachGoNowhereAndAHeldKeyRepeatsDuringWaits) {
    PresentLoop<FakeDevice> loop(windowLike, refresh);
    loop.device().pressAt[0.0] = "a";
    loop.waitUntil(0.1);
    const Screen screen;
    KeyQueue keys;
    loop.attach(screen, keys);
    EXPECT_TRUE(keys.empty());
    loop.device().keyboard().typematic.releaseAll();

    loop.device().pressAt[0.2] = "b";
    loop.waitUntil(0.25);
    EXPECT_EQ(keys.size(), 1u);
    // Repeats from 0.7 on, 10.9 a second: 0.7, 0.79, 0.88, 0.98, in the buffer at the next read.
    loop.waitUntil(1.0);
    loop.keyboardRead();
    EXPECT_EQ(keys.size(), 5u);

    loop.detach();
    loop.waitUntil(2.0);
    EXPECT_EQ(keys.size(), 5u);
}

TEST(PresentLoopTest, TheClockCountsWholeMicroseconds) {
    Attached a;
    a.device().clock.waitUntil(0.12345678);
    EXPECT_EQ(a.loop.now(), 0.123457);
}

// The window takes in its news at every keyboard read; the page, whose every yield costs the
// browser a task, only once a busy stretch has passed.
TEST(PresentLoopTest, ABusyProgramsReadsTakeInTheNewsAsThePolicySays) {
    // A read every 1/128 s: the page takes its news at every 7th (55 ms).
    for (const auto& [policy, expected] : {std::pair{windowLike, 64}, std::pair{pageLike, 9}}) {
        Attached a(policy);
        for (int i = 0; i < 64; ++i) {
            a.device().clock.waitUntil(a.device().clock.now() + 1.0 / 128);
            a.loop.keyboardRead();
        }
        EXPECT_EQ(a.device().inputsTaken, expected);
    }
}

TEST(PresentLoopTest, SoundGoesToTheOutputOrNowhereAndAClosedDeviceEndsTheProgram) {
    struct Counting : SoundSink {
        void fmWrite(double, std::uint8_t, std::uint8_t) override { ++events; }
        void speakerTone(double, double, double) override { ++events; }
        int events = 0;
    } output;
    Attached a;
    a.loop.sound().speakerTone(0.0, 1.0, 440.0);
    a.device().output = &output;
    a.loop.sound().fmWrite(0.0, 0xA0, 1);
    EXPECT_EQ(output.events, 1);

    a.device().closed = true;
    EXPECT_THROW(a.loop.waitUntil(1.0), ProgramEnd);
    EXPECT_THROW(a.loop.keyboardRead(), ProgramEnd);
}

}  // namespace
}  // namespace froze
