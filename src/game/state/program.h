#pragma once
#include <array>
#include <cstdint>
#include <string>

#include "game/state/game_state.h"
#include "game/state/song_state.h"
#include "machine/machine.h"

namespace froze {

// The floats here and in GameState are single-precision reals in the original too. Its arithmetic
// depends on that: a flake column of 5 * slot + 2.5, a row that falls by fractions, a colour or menu
// choice that steps by 1.0; each is rounded half to even (roundHalfEven) only where it is used as a
// cell or an attribute. Integers would round at other moments and move what the player sees.
struct Settings {
    std::int16_t levelNumber = 0;
    float speedSetting = 0.0f;
    float difficulty = 0.0f;
    std::string pictureFileName;
    std::string songFileName;
};

// Reals for the reason above Settings.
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
