#pragma once
#include <cstdint>
#include <string_view>

#include "game/state/game_state.h"
#include "machine/key_queue.h"

namespace froze {

class Machine;

inline constexpr std::string_view catchSound = "l32 o4 d";
inline constexpr std::string_view missSound = "l32 o2 e";

// Slot k holds the columns 5k to 5k + 4 (k = 1 to 14); a column outside them keeps `previous`.
std::int16_t slotOf(float column, std::int16_t previous);

// A new flake's column: a whole number from 10 to 74.
float newFlakeColumn(Machine& machine);

// Centres the flake in its lane, takes the target's slot and draws the target.
void placeFlakeAndTarget(Machine& machine, GameState& game);

void eraseTarget(Machine& machine, const GameState& game);
// A target moved past either edge reappears at the other.
void wrapTarget(GameState& game);

// Erases the flake and moves it one row down. Returns true when it has landed; otherwise it is
// drawn in its new row and `pause` is played.
bool stepFlake(Machine& machine, GameState& game, std::string_view pause);

inline bool flakeCaught(const GameState& game) { return game.targetSlot == game.flakeSlot; }

inline bool isLeftArrow(const Key& key) { return key == extendedKey(scan::left); }
inline bool isRightArrow(const Key& key) { return key == extendedKey(scan::right); }
inline bool isQuit(const Key& key) { return key == "q" || key == "Q"; }

}  // namespace froze
