/*
 * Declares one step of the flow, which returns the destination to follow it.
 */
#pragma once
#include "flow/destination.h"

namespace froze {

struct Program;

Destination selectComputerSpeed(Program& program);

}  // namespace froze
