#pragma once
#include <functional>

#include "backends/headless/virtual_clock.h"
#include "machine/backend.h"
#include "machine/program_end.h"
#include "sound/discarding_sound_sink.h"

namespace froze {

// A machine on a virtual clock without a window, for tools, fuzzers, benchmarks and tests. Its
// keyboard is `typeKeys`, called at every keyboard read to push keys into the queue; without
// one, a program that read the keyboard would wait for ever, so a read ends it.
class VirtualClockBackend : public Backend {
public:
    explicit VirtualClockBackend(double startTimeOfDay = VirtualClock::noon, SoundSink* sink = nullptr)
        : clock_(startTimeOfDay), sink_(sink ? sink : &discard_) {}

    void attach(const Screen&, KeyInput& keys) override { keys_ = &keys; }
    double now() override { return clock_.now(); }
    double startTimeOfDay() override { return clock_.startTimeOfDay(); }
    void waitUntil(double deadline) override { clock_.waitUntil(deadline); }
    void keyboardRead(bool waitingForPress) override {
        if (!typeKeys) throw ProgramEnd{0, "no keyboard"};
        typeKeys(*keys_, waitingForPress);
    }
    SoundSink& sound() override { return *sink_; }

    std::function<void(KeyInput& keys, bool waitingForPress)> typeKeys;

protected:
    VirtualClock& clock() { return clock_; }

private:
    VirtualClock clock_;
    DiscardingSoundSink discard_;
    SoundSink* sink_;
    KeyInput* keys_ = nullptr;
};

}  // namespace froze
