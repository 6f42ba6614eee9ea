#pragma once
#include <algorithm>

#include "machine/sound_sink.h"

namespace froze {

// Passes the machine's sound on to another sink and remembers until when the latest of it
// lasts, so that a backend knows whether the game is sounding.
class ActivityNotingSink : public SoundSink {
public:
    void forwardTo(SoundSink& inner) { inner_ = &inner; }
    void fmWrite(double time, std::uint8_t reg, std::uint8_t value) override {
        lastEventEnd_ = std::max(lastEventEnd_, time);
        inner_->fmWrite(time, reg, value);
    }
    void speakerTone(double start, double end, double frequency) override {
        lastEventEnd_ = std::max(lastEventEnd_, end);
        inner_->speakerTone(start, end, frequency);
    }
    double lastEventEnd() const { return lastEventEnd_; }

private:
    SoundSink* inner_ = nullptr;
    double lastEventEnd_ = 0.0;
};

}  // namespace froze
