#pragma once
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <utility>
#include <vector>

namespace froze::testing {

// Channel 0 as a plain sine at 437.7 Hz (block 4, F-number 0x241): the modulator never rises
// (attack rate 0), the carrier is at full level, holds while keyed on and stops fast when released.
inline const std::vector<std::pair<int, int>> sineVoice = {
    {0x20, 0x01}, {0x23, 0x21}, {0x40, 0x00}, {0x43, 0x00}, {0x60, 0x00},
    {0x63, 0xF0}, {0x80, 0x00}, {0x83, 0x0F}, {0xA0, 0x41},
};
// What an idle chip puts out.
inline constexpr int silence = 10;
inline constexpr std::pair<int, int> keyOnChannel0{0xB0, 0x32};
inline constexpr double sineVoiceHz = 0x241 * 49716.0 / (1 << 16);

inline double zeroCrossingFrequency(const std::vector<std::int16_t>& samples, std::size_t begin, std::size_t end,
                                    int sampleRate) {
    int crossings = 0;
    for (std::size_t i = begin + 1; i < end; ++i)
        if ((samples[i - 1] < 0) != (samples[i] < 0)) ++crossings;
    return crossings / 2.0 * sampleRate / static_cast<double>(end - begin);
}

inline int peak(const std::vector<std::int16_t>& samples, std::size_t begin, std::size_t end) {
    int loudest = 0;
    for (std::size_t i = begin; i < end; ++i) loudest = std::max(loudest, std::abs(int{samples[i]}));
    return loudest;
}

// The first sample at or after `from` whose magnitude exceeds `threshold`; samples.size() if none.
inline std::size_t firstAudible(const std::vector<std::int16_t>& samples, std::size_t from, int threshold) {
    for (std::size_t i = from; i < samples.size(); ++i)
        if (std::abs(int{samples[i]}) > threshold) return i;
    return samples.size();
}

}  // namespace froze::testing
