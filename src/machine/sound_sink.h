#pragma once
#include <cstdint>

namespace froze {

// Where the machine's sound goes: FM register writes and speaker tones, stamped with program time
// (seconds since the program started). Implementations must accept calls from the program thread
// while another thread renders.
class SoundSink {
public:
    virtual ~SoundSink() = default;
    virtual void fmWrite(double time, std::uint8_t reg, std::uint8_t value) = 0;
    // The speaker sounds a square wave of `frequency` Hz from `start` to `end`.
    virtual void speakerTone(double start, double end, double frequency) = 0;
};

}  // namespace froze
