/*
 * Declares the splash screen, which returns the destination that follows it.
 */
#pragma once
#include "game/state/destination.h"

namespace froze {

struct Program;

Destination showSplash(Program& program);

}  // namespace froze
