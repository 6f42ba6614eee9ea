#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>

#include "machine/sound_sink.h"
#include "sound/fm_emulator.h"

namespace froze {

// Renders the machine's sound at the FM chip's own rate: an emulated YM3812 and the PC speaker,
// mixed to one mono stream. Events are applied at the sample that matches their program time.
// fmWrite/speakerTone may be called from the program thread while render runs on another.
class Mixer : public SoundSink {
public:
    static constexpr int sampleRate = FmEmulator::sampleRate;
    // Beyond this many waiting events (nobody is rendering), the oldest are applied at once,
    // without sound, so the chip's state stays right and memory stays bounded.
    static constexpr std::size_t maxQueuedEvents = 1 << 15;

    explicit Mixer(OplCore core);
    ~Mixer() override;

    void fmWrite(double time, std::uint8_t reg, std::uint8_t value) override;
    void speakerTone(double start, double end, double frequency) override;

    // Renders the next `frames` samples; sample k of the stream is program time k / sampleRate
    // minus the latency. An event sounds from sample round((time + latency) * sampleRate), or
    // from the next sample when that one has already been rendered.
    void render(std::int16_t* out, std::size_t frames);
    // Moves the stream on by `frames` samples without rendering them: the events due meanwhile
    // reach the chip and the speaker at once, in order. For a stream that fell far behind (a
    // page the browser froze), where rendering the gap would stall the sound.
    void skip(std::size_t frames);
    // Shifts every event later by `seconds` (the latency of the output that plays it).
    void setLatency(double seconds);
    // Nothing waits to sound, the chip rests and the speaker has been quiet for a second: the
    // stream stays silent until the next event.
    bool atRest() const;
    // The stream goes on at program time `now` after a stretch that nobody rendered (an output
    // closed while at rest): the gap is passed over, and sound that came meanwhile and is already
    // due is delayed, all of it alike, so that it plays whole. Returns that delay in seconds.
    double resume(double now);
    std::uint64_t renderedFrames() const;

private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace froze
