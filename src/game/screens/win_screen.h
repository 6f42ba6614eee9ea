/*
 * Declares the winning screen, which returns the destination that follows it.
 */
#pragma once
#include "game/state/destination.h"

namespace froze {

struct Program;

Destination showWinScreen(Program& program);

}  // namespace froze
