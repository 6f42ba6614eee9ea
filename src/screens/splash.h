/*
 * Declares showSplash, which takes the Program and returns a Destination.
 */
#pragma once
#include "base/destination.h"

namespace froze {

struct Program;

Destination showSplash(Program& program);

}  // namespace froze
