#pragma once
#include <cstdint>

#include "common/rounding.h"

namespace froze {

// Points of a caught and of a missed flake, by difficulty (1 Beginner, 2 Intermediate, 3 Advanced).
inline std::int16_t hitValue(float difficulty) {
    switch (roundHalfEven(difficulty)) {
        case 1: return 150;
        case 2: return 100;
        default: return 50;
    }
}

inline std::int16_t missValue(float difficulty) {
    switch (roundHalfEven(difficulty)) {
        case 1: return 50;
        case 2: return 100;
        default: return 150;
    }
}

inline std::int16_t levelFlakeCount(std::int16_t level) { return static_cast<std::int16_t>(35 + 5 * level); }

}  // namespace froze
