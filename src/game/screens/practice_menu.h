#pragma once
#include "game/state/destination.h"

namespace froze {

struct Program;

// The "Prepare Your Self!" screen before the practice game.
Destination runPracticeMenu(Program& program);

}  // namespace froze
