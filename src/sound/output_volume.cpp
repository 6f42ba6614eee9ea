#include "sound/output_volume.h"

#include <algorithm>
#include <cmath>

namespace froze {

void OutputVolume::set(int percent, bool muted) {
    const double level = muted ? 0.0 : std::clamp(percent, 0, 100) / 100.0;
    // Loudness follows the square of the level more closely than the level: the steps sound even.
    gain_.store(static_cast<std::int32_t>(std::lround(level * level * (1 << gainBits))), std::memory_order_relaxed);
}

void OutputVolume::scale(std::int16_t* samples, std::size_t count) const {
    const std::int32_t gain = gain_.load(std::memory_order_relaxed);
    if (gain == 1 << gainBits) return;
    for (std::size_t i = 0; i < count; ++i) samples[i] = static_cast<std::int16_t>((samples[i] * gain) >> gainBits);
}

}  // namespace froze
