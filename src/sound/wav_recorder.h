#pragma once
#include <memory>
#include <string>

#include "sound/mixer.h"

namespace froze {

// Renders the program's sound offline, in program time, into a 16-bit PCM mono WAV file.
class WavRecorder : public SoundSink {
public:
    WavRecorder(std::string path, OplCore core);
    ~WavRecorder() override;
    void fmWrite(double time, std::uint8_t reg, std::uint8_t value) override;
    void speakerTone(double start, double end, double frequency) override;
    // Renders up to program time `endTime` and writes the file; false when it cannot be written.
    bool finish(double endTime);

private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace froze
