/*
 * Declares the losing screen, which returns the destination that follows it.
 */
#pragma once
#include "game/state/destination.h"

namespace froze {

struct Program;

Destination showLoseScreen(Program& program);

}  // namespace froze
