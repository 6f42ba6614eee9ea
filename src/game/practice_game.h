/*
 * Declares the practice step, which is handed the program and returns a destination.
 */
#pragma once
#include "flow/destination.h"

namespace froze {

struct Program;

Destination playPractice(Program& program);

}  // namespace froze
