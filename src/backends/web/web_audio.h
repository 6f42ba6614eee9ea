#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "machine/sound_sink.h"
#include "sound/mixer.h"

namespace froze {

// The machine's sound for the page's audio output: the Mixer's 49 716 Hz stream, kept in step
// with program time and converted to the rate the browser's audio runs at.
//
// Silence costs the page an audio callback some 50 times a second, so the output may sleep
// once it has been exactly silent for a while with nothing left to play; the next event wakes
// it, and the stream picks up at program time as after any stall.
class WebAudio : public SoundSink {
public:
    static constexpr double silenceBeforeSleep = 1.0;

    explicit WebAudio(OplCore core) : mixer_(core) {}

    void fmWrite(double time, std::uint8_t reg, std::uint8_t value) override;
    void speakerTone(double start, double end, double frequency) override;

    Mixer& mixer() { return mixer_; }
    // `seconds` of output buffering: where an event stamped now is heard.
    void setLatency(double seconds);
    // Fills `out` with `frames` samples at `outputRate` Hz, for program time `now`.
    void fill(float* out, std::size_t frames, double outputRate, double now);

    // True when the output may stop: then the next event calls `wake` (once) to start it again.
    bool sleepIfSilent();
    void onWake(std::function<void()> wake) { wake_ = std::move(wake); }

private:
    void noteEvent(double until);

    Mixer mixer_;
    std::vector<std::int16_t> source_;  // rendered, not yet played; source_[0] at position_ 0
    double position_ = 0.0;             // in source samples, from source_[0]
    double latency_ = 0.0;
    double lastEventEnd_ = -1.0;  // program time of the latest event written
    double silentSince_ = -1.0;   // stream time from which every sample was exactly zero
    bool asleep_ = false;
    std::function<void()> wake_;
};

}  // namespace froze
