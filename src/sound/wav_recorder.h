#pragma once
#include <cstdint>
#include <cstdio>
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

    // Writes to `file`, open for writing and empty, which stays the caller's to close; null
    // stands for a file that could not be opened. A file that cannot seek (a pipe) gets a header
    // that claims the most the format holds, since it cannot be mended at the end.
    // `stopRequested` is asked between blocks of samples of a long stretch: once it says yes,
    // nothing more is rendered and finish() keeps what was. `limitSamples` is the format's, or less.
    WavRecorder(std::FILE* file, OplCore core, std::function<bool()> stopRequested = {},
                std::uint64_t limitSamples = formatLimitSamples);
    ~WavRecorder() override;
    void fmWrite(double time, std::uint8_t reg, std::uint8_t value) override;
    void speakerTone(double start, double end, double frequency) override;
    // Program time has reached `time`: the sound up to it goes to the file now, so that the file
    // keeps up with the run and not only with its last sound.
    void renderUntil(double time);
    // Renders up to program time `endTime` and writes the header's sizes; false when the file
    // cannot be written (failure()) or does not hold all of it (reachedLimit()). A file that
    // failed part way is left a valid WAV of what reached it, where the header can be mended.
    bool finish(double endTime);

    // The sound went on past what the file can hold: it holds the first limitSamples.
    bool reachedLimit() const;
    // Why the file could not be written (the system's words), or empty.
    const std::string& failure() const;
    // False when the file holds no valid WAV after a failure (shorter than its header).
    bool valid() const;
    // Seconds of sound in the file.
    double secondsKept() const;
    // "stops at H:MM:SS.hh of the run's H:MM:SS.hh": the sound kept against a run that went on
    // to program time `endTime`, in hundredths cut down.
    std::string whereTheSoundStops(double endTime) const;

private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace froze
