#include "platform/random_source.h"

#include <cstring>

namespace froze {

namespace {
constexpr std::uint32_t mask24 = 0xFFFFFF;
}

void RandomSource::seed(float seed) {
    // Mix the seed's bits into the middle of the state, as the period's interpreters did.
    std::uint32_t bits = 0;
    std::memcpy(&bits, &seed, sizeof bits);
    const std::uint32_t mixed = ((bits >> 16) ^ bits) & 0xFFFF;
    state_ = ((state_ & 0xFF) | (mixed << 8)) & mask24;
}

float RandomSource::next() {
    state_ = (state_ * 0xFD43FDu + 0xC39EC3u) & mask24;
    return static_cast<float>(state_) / 16777216.0f;
}

}  // namespace froze
