/*
 * Declares the level step that the dispatcher's destination type connects to the rest.
 */
#pragma once
#include "flow/destination.h"

namespace froze {

struct Program;

Destination playLevel(Program& program);

}  // namespace froze
