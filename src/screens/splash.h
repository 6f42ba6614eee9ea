#pragma once
#include "flow/destination.h"

namespace froze {

struct Program;

Destination showSplash(Program& program);

}  // namespace froze
