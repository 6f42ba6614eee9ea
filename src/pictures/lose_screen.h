/*
 * Declares showLoseScreen, whose Destination result names where the flow goes next.
 */
#pragma once
#include "flow/destination.h"

namespace froze {

struct Program;

Destination showLoseScreen(Program& program);

}  // namespace froze
