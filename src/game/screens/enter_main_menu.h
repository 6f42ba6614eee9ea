#pragma once
#include "game/state/destination.h"

namespace froze {

struct Program;

// Resets the FM chip, closes files, draws the title picture and runs the main menu.
Destination enterMainMenu(Program& program);

}  // namespace froze
