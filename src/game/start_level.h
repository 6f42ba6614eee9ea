/*
 * Declares the level-starting step, which is handed the program and returns a destination.
 */
#pragma once
#include "flow/destination.h"

namespace froze {

struct Program;

Destination startLevel(Program& program);

}  // namespace froze
