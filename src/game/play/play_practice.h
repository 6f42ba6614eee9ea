/*
 * Declares the practice round, which returns the destination to run after it.
 */
#pragma once
#include "game/state/destination.h"

namespace froze {

struct Program;

Destination playPractice(Program& program);

}  // namespace froze
