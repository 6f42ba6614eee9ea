/*
 * Declares startLevel, which takes the Program and returns a Destination.
 */
#pragma once
#include "base/destination.h"

namespace froze {

struct Program;

Destination startLevel(Program& program);

}  // namespace froze
