#pragma once
#include <cstdint>

namespace froze {

// The period's 24-bit linear congruential generator.
class RandomSource {
public:
    void seed(float seed);
    float next();  // in [0, 1)

private:
    std::uint32_t state_ = 0x50000;
};

}  // namespace froze
