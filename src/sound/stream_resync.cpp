/*
 * Compares a stream's place with program time and moves a mixer on by the samples the stream
 * lacks.
 */
#include "sound/stream_resync.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "sound/mixer.h"

namespace froze {

namespace {

constexpr std::size_t renderChunk = 4096;
constexpr std::size_t longestRenderedGap = Mixer::sampleRate / 2;

}  // namespace

StreamResync resyncStream(double streamTime, double now) {
    if (streamTime > now + resyncTolerance) return StreamResync{true, 0};
    // A stream at 10.0 s when the program is at 10.1 s lacks 0.1 * 49716 samples, rounded to 4972.
    if (streamTime < now - resyncTolerance)
        return StreamResync{false, static_cast<std::size_t>(std::lround((now - streamTime) * Mixer::sampleRate))};
    return StreamResync{};
}

void catchUp(Mixer& mixer, std::size_t frames) {
    if (frames > longestRenderedGap) {
        mixer.skip(frames);
        return;
    }
    // One buffer of at most 4096 samples is overwritten chunk after chunk.
    std::vector<std::int16_t> dropped(std::min(frames, renderChunk));
    while (frames > 0) {
        const std::size_t chunk = std::min(frames, renderChunk);
        mixer.render(dropped.data(), chunk);
        frames -= chunk;
    }
}

}  // namespace froze
