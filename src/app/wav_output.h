#pragma once
#include <optional>
#include <string>

#include "host/output_file.h"
#include "machine/forwarding_backend.h"
#include "sound/wav_recorder.h"

namespace froze {

// Renders up to program time `endTime` and closes `file`, which the recorder writes and the
// command line names `path`: the message of a failure, or nothing. A file that failed is left a
// valid WAV of what reached it, or removed when the run made it and it cannot be; a run longer
// than the format holds is told with where the sound stops.
std::optional<std::string> finishWav(WavRecorder& wav, double endTime, OutputFile& file, const std::string& path);

// The WAV file keeps up with program time as the run waits, and not only with its last sound:
// a run that a signal ends while it waits for a key has its sound up to that moment, as its
// replay will.
class SoundFollowsTheClock : public ForwardingBackend {
public:
    SoundFollowsTheClock(Backend& inner, WavRecorder& wav) : ForwardingBackend(inner), wav_(wav) {}
    void waitUntil(double deadline) override {
        inner().waitUntil(deadline);
        wav_.renderUntil(inner().now());
    }

private:
    WavRecorder& wav_;
};

}  // namespace froze
