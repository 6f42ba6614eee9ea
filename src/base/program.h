#pragma once
#include <array>
#include <cstdint>
#include <string>

#include "base/game_state.h"
#include "base/song_state.h"
#include "platform/machine.h"

namespace froze {

struct Settings {
    std::int16_t levelNumber = 0;
    float speedSetting = 0.0f;
    float difficulty = 0.0f;
    std::string pictureFileName;
    std::string songFileName;
};

struct MenuState {
    float menuChoice = 1.0f;
    std::array<float, 4> itemColour{15.0f, 2.0f, 2.0f, 2.0f};
};

// All program-wide state, owned by one object that main builds; every screen is handed it.
struct Program {
    explicit Program(Machine& theMachine) : machine(theMachine) {}
    Machine& machine;
    Settings settings;
    MenuState menu;
    SongState song;
    GameState game;
};

}  // namespace froze
