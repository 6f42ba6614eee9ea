#pragma once
#include "flow/destination.h"

namespace froze {

struct Program;

Destination showCredits(Program& program);

}  // namespace froze
