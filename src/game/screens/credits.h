/*
 * Declares the credits screen, which returns the destination that follows it.
 */
#pragma once
#include "game/state/destination.h"

namespace froze {

struct Program;

Destination showCredits(Program& program);

}  // namespace froze
