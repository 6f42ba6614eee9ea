#pragma once
#include <cstddef>

namespace froze {

class Mixer;

// Keeping an output's stream of the Mixer in step with program time. The output's clock drifts
// (a device's, the browser's), callbacks get lost, a page is frozen for minutes: when the
// stream's place strays this far from program time it is set right, instead of letting every
// later event sound late or early.
inline constexpr double resyncTolerance = 0.05;

struct StreamResync {
    bool holdBack = false;    // ahead of program time: the output plays silence meanwhile
    std::size_t catchUp = 0;  // behind: samples to bring the mixer on first
};

// What a stream heard up to `streamTime` does at program time `now`.
StreamResync resyncStream(double streamTime, double now);

// Brings the mixer `frames` samples on without playing them. A short gap is rendered, so that
// the chip's state follows every write and notes go on as they would have; a long one is
// skipped, or emulating it would hold up the sound for seconds.
void catchUp(Mixer& mixer, std::size_t frames);

}  // namespace froze
