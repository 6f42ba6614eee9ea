#pragma once
#include "game/state/destination.h"

namespace froze {

struct Program;

Destination startUp(Program& program);
// After the splash: the title screen mode, then the main menu.
Destination finishStartUp(Program& program);

}  // namespace froze
