#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>

#include "sound_sink.h"

namespace froze {

enum class OplCore { Nuked, Mame };

// Renders the machine's sound at the FM chip's own rate: an emulated YM3812 and the PC speaker,
// mixed to one mono stream. Events are applied at the sample that matches their program time.
// fmWrite/speakerTone may be called from the program thread while render runs on another.
class Mixer : public SoundSink {
public:
    static constexpr int sampleRate = 49716;

    explicit Mixer(OplCore core);
    ~Mixer() override;

    void fmWrite(double time, std::uint8_t reg, std::uint8_t value) override;
    void speakerTone(double start, double end, double frequency) override;

    // Renders the next `frames` samples; sample k of the stream is program time k / sampleRate
    // plus the offset.
    void render(std::int16_t* out, std::size_t frames);
    // Shifts every event later by `seconds` (the windowed backend's output latency).
    void setLatency(double seconds);
    std::uint64_t renderedFrames() const;

private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace froze
