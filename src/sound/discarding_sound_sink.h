#pragma once
#include "machine/sound_sink.h"

namespace froze {

// Sound that goes nowhere.
class DiscardingSoundSink : public SoundSink {
public:
    void fmWrite(double, std::uint8_t, std::uint8_t) override {}
    void speakerTone(double, double, double) override {}
};

}  // namespace froze
