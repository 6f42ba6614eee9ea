/*
 * Declares the level-playing step, which takes the shared program and returns the next
 * destination.
 */
#pragma once
#include "game/state/destination.h"

namespace froze {

struct Program;

Destination playLevel(Program& program);

}  // namespace froze
