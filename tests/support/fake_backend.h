#pragma once
#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "backends/headless/virtual_clock_backend.h"
#include "machine/key_queue.h"
#include "machine/program_end.h"

namespace froze::testing {

inline constexpr std::string_view keysUsedUp = "keys used up";

// A backend for unit tests: the platform's virtual clock, keys typed one at a time from a list
// (each when the keyboard is read and the queue is empty), and a record of every sound event.
// When the keys are used up, the next keyboard read ends the program with status 0. Backends
// that choose keys as the program runs derive from it and reach the screen and the key queue.
class FakeBackend : public VirtualClockBackend {
public:
    struct FmWrite {
        double time;
        int reg;
        int value;
        bool operator==(const FmWrite&) const = default;
    };
    struct Tone {
        double start, end, frequency;
    };

    explicit FakeBackend(std::vector<Key> keys = {}, double startTimeOfDay = VirtualClock::noon)
        : VirtualClockBackend(startTimeOfDay, &sink_), script_(keys.begin(), keys.end()) {}

    void attach(const Screen& screen, KeyInput& keys) override {
        screen_ = &screen;
        keys_ = &keys;
    }
    void keyboardRead(bool waitingForPress) override {
        if (!keys_->empty() && !waitingForPress) return;
        if (script_.empty()) {
            if (endWhenKeysUsedUp) throw ProgramEnd{0, std::string(keysUsedUp)};
            return;
        }
        keys_->push(script_.front());
        script_.pop_front();
    }

    void type(const Key& key) { script_.push_back(key); }
    // Moves the clock on, as time that passes outside any wait (the program busy, the host late).
    void advance(double seconds) { clock().waitUntil(clock().now() + seconds); }
    const std::vector<FmWrite>& fmWrites() const { return sink_.fm; }
    const std::vector<Tone>& tones() const { return sink_.tones; }
    void clearSound() {
        sink_.fm.clear();
        sink_.tones.clear();
    }

    bool endWhenKeysUsedUp = true;

protected:
    const Screen& screen() const { return *screen_; }
    KeyInput& keys() { return *keys_; }

private:
    struct RecordingSink : SoundSink {
        void fmWrite(double time, std::uint8_t reg, std::uint8_t value) override { fm.push_back({time, reg, value}); }
        void speakerTone(double start, double end, double frequency) override {
            tones.push_back({start, end, frequency});
        }
        std::vector<FmWrite> fm;
        std::vector<Tone> tones;
    };

    std::deque<Key> script_;
    const Screen* screen_ = nullptr;
    KeyInput* keys_ = nullptr;
    RecordingSink sink_;
};

// Whether `run` ended the program because a FakeBackend's keys ran out, and not through a
// failure, an end that the program chose, or another backend's stop.
template <class Run>
::testing::AssertionResult endsWhenTheKeysRunOut(Run&& run) {
    try {
        run();
    } catch (const ProgramEnd& end) {
        if (end.status == 0 && end.message == keysUsedUp) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "the program ended with status " << end.status << " ('" << end.message
                                             << "') before the keys ran out";
    }
    return ::testing::AssertionFailure() << "it returned while keys were left";
}

}  // namespace froze::testing
