#pragma once
#include "machine/backend.h"
#include "machine/program_end.h"
#include "sound/discarding_sound_sink.h"

namespace froze {

// A machine without a window or a keyboard, for tools, fuzzers and benchmarks: program time moves
// only when the program waits. With no keyboard, a program that reads one would wait for ever, so
// a keyboard read ends it.
class VirtualClockBackend : public Backend {
public:
    explicit VirtualClockBackend(double startTimeOfDay = 12 * 3600.0, SoundSink* sink = nullptr)
        : startTimeOfDay_(startTimeOfDay), sink_(sink ? sink : &discard_) {}

    void attach(const Screen&, KeyQueue&) override {}
    double now() override { return now_; }
    double startTimeOfDay() override { return startTimeOfDay_; }
    void waitUntil(double deadline) override {
        if (deadline > now_) now_ = deadline;
    }
    void keyboardRead(bool) override { throw ProgramEnd{0, "no keyboard"}; }
    SoundSink& sound() override { return *sink_; }

private:
    double startTimeOfDay_;
    double now_ = 0.0;
    DiscardingSoundSink discard_;
    SoundSink* sink_;
};

}  // namespace froze
