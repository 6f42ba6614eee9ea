#include "machine/random_source.h"

#include <cstring>

namespace froze {

namespace {
constexpr std::uint32_t mask24 = 0xFFFFFF;
}

void RandomSource::seed(float seed) {
    // The state comes from the seed alone, so the same seed always gives the same numbers. Folding
    // the sign and exponent into the low byte keeps the mantissa: seeds a hundredth apart differ.
    std::uint32_t bits = 0;
    std::memcpy(&bits, &seed, sizeof bits);
    state_ = (bits ^ (bits >> 24)) & mask24;
}

float RandomSource::next() {
    state_ = (state_ * 0xFD43FDu + 0xC39EC3u) & mask24;
    return static_cast<float>(state_) / 16777216.0f;
}

}  // namespace froze
