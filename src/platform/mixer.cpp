/*
 * Fills every requested buffer with silence and counts the frames handed out; events and latency
 * do not affect the output.
 */
#include "platform/mixer.h"

#include <algorithm>

namespace froze {

struct Mixer::State {
    std::uint64_t rendered = 0;
};
Mixer::Mixer(OplCore) : state_(std::make_unique<State>()) {}
Mixer::~Mixer() = default;
void Mixer::fmWrite(double, std::uint8_t, std::uint8_t) {}
void Mixer::speakerTone(double, double, double) {}
void Mixer::render(std::int16_t* out, std::size_t frames) {
    // The stream is mono, so out needs room for exactly frames samples.
    std::fill(out, out + frames, std::int16_t{0});
    state_->rendered += frames;
}
void Mixer::setLatency(double) {}
std::uint64_t Mixer::renderedFrames() const { return state_->rendered; }

}  // namespace froze
