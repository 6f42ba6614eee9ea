/*
 * Declares the speed question, which returns the destination the answer leads to.
 */
#pragma once
#include "game/state/destination.h"

namespace froze {

struct Program;

Destination selectComputerSpeed(Program& program);

}  // namespace froze
