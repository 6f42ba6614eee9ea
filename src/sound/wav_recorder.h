#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "sound/mixer.h"

namespace froze {

// Renders the program's sound offline, in program time, into a 16-bit PCM mono WAV file.
class WavRecorder : public SoundSink {
public:
    // The sizes in a WAV file's header are 32 bits and count the 36 bytes of header after the
    // first size too: about 12 hours of sound.
    static constexpr std::uint64_t formatLimitSamples = (0xFFFFFFFFull - 36) / 2;

    // `stopRequested` is asked between blocks of samples: once it says yes, nothing more is
    // rendered and finish() keeps what was. `limitSamples` is the format's, or less.
    WavRecorder(std::string path, OplCore core, std::function<bool()> stopRequested = {},
                std::uint64_t limitSamples = formatLimitSamples);
    ~WavRecorder() override;
    void fmWrite(double time, std::uint8_t reg, std::uint8_t value) override;
    void speakerTone(double start, double end, double frequency) override;
    // Renders up to program time `endTime` and writes the file; false when it cannot be written
    // or does not hold all of it (reachedLimit()).
    bool finish(double endTime);

    // The sound went on past what the file can hold: it holds the first limitSamples.
    bool reachedLimit() const;
    // Seconds of sound in the file.
    double secondsKept() const;

private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace froze
