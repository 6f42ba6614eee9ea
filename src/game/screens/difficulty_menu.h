#pragma once
#include "game/state/destination.h"

namespace froze {

struct Program;

// Loads the song and runs the difficulty menu.
Destination runDifficultyMenu(Program& program);

}  // namespace froze
