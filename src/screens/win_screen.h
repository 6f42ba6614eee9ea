/*
 * Declares showWinScreen, which takes the Program and returns a Destination.
 */
#pragma once
#include "base/destination.h"

namespace froze {

struct Program;

Destination showWinScreen(Program& program);

}  // namespace froze
