#pragma once
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <utility>

#include "backends/present/frame_pacing.h"
#include "backends/present/stillness_slack.h"
#include "machine/key_queue.h"
#include "machine/program_end.h"
#include "machine/screen.h"
#include "sound/activity_noting_sink.h"
#include "sound/discarding_sound_sink.h"

namespace froze {

// Where a device's loop differs from another's on purpose.
struct LoopPolicy {
    // A polling loop at a still, silent screen may sleep as long as the screen has stood still, up
    // to this (StillnessSlack); 0 keeps every wait on time.
    double longestStillSlackSeconds = 0.0;
    // A program that reads the keyboard without waiting takes in the device's news at most this
    // often (0: at every read).
    double longestBusyStretchSeconds = 0.0;
    // Every pass of a wait takes in the device's news before it draws; else only its sleeps do
    // (the page's news comes while it sleeps, and a yield before the first frame delays it).
    bool waitsTakeInput = true;
    // A frame may carry a polling loop's wait for its next frame past its deadline (never a
    // pause's), or a frame dearer than that wait would go out only once held back too long.
    bool framesMayDelayFrameWaits = false;
    // A keyboard read draws a frame that is due; else frames go out during waits alone.
    bool presentsDuringReads = true;
};

// Where the loop sends typed keys: on to the wrappers and the machine once attached, nowhere
// before that (keys typed while the program starts) or after detach (the final screen's).
class AttachedKeys : public KeyInput {
public:
    void attach(KeyInput* target) { target_ = target; }
    bool push(Key key) override { return target_ != nullptr && target_->push(std::move(key)); }
    bool empty() const override { return target_ == nullptr || target_->empty(); }

private:
    KeyInput* target_ = nullptr;
};

// The wait-and-present loop of a backend with a real clock (the window's, the page's), written
// once above a small device. It keeps the program's clock, paces frames to the display, lets a
// still screen's polling loop sleep longer, delivers the typematic's repeats and routes sound.
//
// A Device has:
//   double now()                                 seconds of its clock since it started
//   void takeInput()                             takes in what the host has (events, keys)
//   void sleepUntil(double until, bool precise)  sleeps until its clock reaches `until` or news
//                                                comes, and takes the news in; `precise`: a
//                                                pause, to end as close to `until` as it can
//   bool takeInputNews()                         whether input came since last asked
//   bool closeRequested()                        the player closed the program: a wait or a
//                                                read ends it
//   bool wantsPresent(const Screen&)             the screen or the host has news to show
//   bool present(const Screen&, double t)        draws the screen; false when nothing went out
//   SoundSink* audioOutput()                     where sound is heard; nullptr: nowhere
//   keyboard(): deliverRepeats(t, KeyInput&), keyHeld()
// A template rather than an interface: the page's Asyncify instruments every function that may
// reach a sleep through an indirect call.
template <class Device>
class PresentLoop {
public:
    template <class... DeviceArgs>
    explicit PresentLoop(LoopPolicy policy, double refreshPeriod, DeviceArgs&&... deviceArgs)
        : policy_(policy),
          device_(keys_, std::forward<DeviceArgs>(deviceArgs)...),
          pacing_(refreshPeriod),
          stillness_(policy.longestStillSlackSeconds) {}

    Device& device() { return device_; }
    const Screen* screen() const { return screen_; }
    // Where the device types keys.
    KeyInput& keys() { return keys_; }
    void setRefreshPeriod(double seconds) { pacing_.setRefreshPeriod(seconds); }

    void attach(const Screen& screen, KeyInput& keys) {
        screen_ = &screen;
        keys_.attach(&keys);
    }
    // The program has ended: keys typed from now on go nowhere.
    void detach() { keys_.attach(nullptr); }

    // Program time in whole microseconds: far finer than anything the game times, and a session
    // record writes such a reading in a few digits.
    double now() { return std::round(device_.now() * 1e6) / 1e6; }

    void waitUntil(double deadline) {
        const double start = device_.now();
        // A pause ends on time; a polling loop's wait for its next frame may end a little later,
        // for one wake-up less.
        const bool pause = deadline - start > longestFrameWait;
        // A deadline already passed returns at once, slack or not: a loop that counts its frames
        // from its start (waitForKey) catches up after a late wake instead of sleeping every frame.
        const double latest = pause || start >= deadline ? deadline : deadline + frameSlack(start);
        const double frameBudget = pause || !policy_.framesMayDelayFrameWaits ? deadline : noDeadline;
        inputArrived_ = false;
        // Input that comes during a frame's wait ends the wait's slack: counted for the tests.
        const auto end = [&] {
            if (inputArrived_ && latest > deadline) ++waitsCutShortByInput_;
        };
        for (;;) {
            if (policy_.waitsTakeInput)
                takeInput();
            else
                deliverRepeats();
            endIfClosed();
            const std::optional<double> nextFrame = presentIfDue(frameBudget);
            if (device_.now() >= endOfWait(deadline, latest)) return end();
            if (nextFrame && *nextFrame < endOfWait(deadline, latest))
                sleepUntil(*nextFrame, false);
            else
                sleepUntil(endOfWait(deadline, latest), pause);
            endIfClosed();
            // A frame still due goes out after the deadline, never before it.
            if (device_.now() >= endOfWait(deadline, latest)) return end();
        }
    }

    void keyboardRead() {
        takeInputIfDue();
        endIfClosed();
        if (policy_.presentsDuringReads) presentIfDue(noDeadline);
    }

    SoundSink& sound() {
        SoundSink* output = device_.audioOutput();
        sound_.forwardTo(output != nullptr ? *output : silence_);
        return sound_;
    }

    // One pass of a loop that shows the screen and takes input, the program ended or not: sleeps
    // until the next frame or news, or `longestSleep` at most.
    void idle(double longestSleep) {
        takeInput();
        const std::optional<double> nextFrame = presentIfDue(noDeadline);
        sleepUntil(nextFrame ? *nextFrame : device_.now() + longestSleep, false);
    }
    // Draws the screen if it has news, whatever the pacing.
    void presentNow() {
        pacing_.allowNextAtOnce();
        presentIfDue(noDeadline);
    }

    // Program time at which the first frame went out.
    std::optional<double> firstPresentTime() const { return firstPresent_; }
    // How many waits for a frame that might have ended late ended at their deadline because input
    // came: a test sees by it that a key reached a sleeping loop, whatever the machine's speed.
    std::uint64_t waitsCutShortByInput() const { return waitsCutShortByInput_; }

private:
    static constexpr double noDeadline = std::numeric_limits<double>::infinity();

    double endOfWait(double deadline, double latest) const { return inputArrived_ ? deadline : latest; }

    // Takes in the device's news, and delivers the repeats that fell due.
    void takeInput() {
        device_.takeInput();
        lastInputTaken_ = device_.now();
        noteNews();
        deliverRepeats();
    }
    // The same, unless the news was taken in less than the longest busy stretch ago.
    void takeInputIfDue() {
        if (device_.now() - lastInputTaken_ >= policy_.longestBusyStretchSeconds)
            takeInput();
        else
            deliverRepeats();
    }
    void deliverRepeats() { device_.keyboard().deliverRepeats(device_.now(), keys_); }
    void sleepUntil(double until, bool precise) {
        device_.sleepUntil(until, precise);
        lastInputTaken_ = device_.now();
        noteNews();
    }
    void endIfClosed() {
        if (device_.closeRequested()) throw ProgramEnd{0, {}};
    }
    void noteNews() {
        if (!device_.takeInputNews()) return;
        inputArrived_ = true;
        stillness_.noteActivity(device_.now());
    }

    // Presents when the screen or the host has news, a display refresh has passed since the last
    // frame and a frame can be drawn before `finishBy`; returns when the next frame may go out if
    // one is still waiting.
    std::optional<double> presentIfDue(double finishBy) {
        if (screen_ == nullptr || !device_.wantsPresent(*screen_)) return std::nullopt;
        const double t = device_.now();
        if (const std::optional<double> allowedAt = pacing_.notBefore(t)) return allowedAt;
        // A frame must not make a pause late; it goes out after the pause instead.
        if (!pacing_.mayDraw(t, finishBy)) return std::nullopt;
        const bool presented = device_.present(*screen_, t);
        pacing_.noteCost(device_.now() - t);
        if (presented) {
            pacing_.presented(t);
            stillness_.noteActivity(t);
            if (!firstPresent_) firstPresent_ = t;
        }
        return std::nullopt;
    }

    // How much later than its deadline a wait for the next frame may end at `t`.
    double frameSlack(double t) {
        stillness_.noteActivity(sound_.lastEventEnd());
        const bool keyInPlay =
            !keys_.empty() || device_.keyboard().keyHeld() || (screen_ != nullptr && device_.wantsPresent(*screen_));
        return stillness_.frameSlack(t, keyInPlay);
    }

    LoopPolicy policy_;
    AttachedKeys keys_;
    Device device_;
    FramePacing pacing_;
    StillnessSlack stillness_;
    // What the game sounds goes through here, heard or not, so that a sounding game is not still.
    ActivityNotingSink sound_;
    DiscardingSoundSink silence_;
    const Screen* screen_ = nullptr;
    std::optional<double> firstPresent_;
    double lastInputTaken_ = 0.0;
    bool inputArrived_ = false;  // during the current wait
    std::uint64_t waitsCutShortByInput_ = 0;
};

}  // namespace froze
