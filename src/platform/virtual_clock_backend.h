#pragma once
#include "platform/backend.h"
#include "platform/program_end.h"

namespace froze {

// Sound that goes nowhere.
class DiscardingSoundSink : public SoundSink {
public:
    void fmWrite(double, std::uint8_t, std::uint8_t) override {}
    void speakerTone(double, double, double) override {}
};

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
