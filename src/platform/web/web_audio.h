#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/mixer.h"

namespace froze {

// The machine's sound for the page's audio output: the Mixer's 49 716 Hz stream, kept in step
// with program time and converted to the rate the browser's audio runs at.
class WebAudio {
public:
    explicit WebAudio(OplCore core) : mixer_(core) {}

    Mixer& mixer() { return mixer_; }
    // `seconds` of output buffering: where an event stamped now is heard.
    void setLatency(double seconds) { mixer_.setLatency(seconds); }
    // Fills `out` with `frames` samples at `outputRate` Hz, for program time `now`.
    void fill(float* out, std::size_t frames, double outputRate, double now);

private:
    // Renders and drops `frames` samples: the chip's state still follows every write.
    void renderAndDrop(std::size_t frames);

    Mixer mixer_;
    std::vector<std::int16_t> source_;  // rendered, not yet played; source_[0] at position_ 0
    double position_ = 0.0;             // in source samples, from source_[0]
};

}  // namespace froze
