#pragma once
#include <cstdint>

namespace froze {

// The floats are reals as in the original, rounded only where used (see Settings in program.h).
struct GameState {
    std::int16_t score = 0;
    std::int16_t flakesLeft = 0;
    std::int16_t scoreToDefeat = 0;
    float targetColumn = 40.0f;
    std::int16_t targetSlot = 0;
    float flakeRow = 1.0f;
    float flakeColumn = 0.0f;
    std::int16_t flakeSlot = 0;
    float sceneColour = 15.0f;
    std::int16_t practiceSpeed = 8;
};

}  // namespace froze
