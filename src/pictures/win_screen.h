/*
 * Declares showWinScreen; a forward declaration of Program suffices for the reference.
 */
#pragma once
#include "flow/destination.h"

namespace froze {

struct Program;

Destination showWinScreen(Program& program);

}  // namespace froze
