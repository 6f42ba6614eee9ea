/*
 * Declares playPractice, which takes the Program and returns a Destination.
 */
#pragma once
#include "base/destination.h"

namespace froze {

struct Program;

Destination playPractice(Program& program);

}  // namespace froze
