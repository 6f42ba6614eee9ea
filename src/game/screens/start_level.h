/*
 * Declares the step that leads into a level and returns what follows.
 */
#pragma once
#include "game/state/destination.h"

namespace froze {

struct Program;

Destination startLevel(Program& program);

}  // namespace froze
