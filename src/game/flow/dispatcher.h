#pragma once

#include "machine/program_end.h"

namespace froze {

struct Program;

// Runs the screens from start-up on; returns only by a ProgramEnd thrown from inside.
[[noreturn]] void runProgram(Program& program);

// Runs the screens until the program ends, and tells how it ended, whatever ended it: a run-time
// error (printed on the screen), a bad token of a key script read only now (status 2), an output
// that cannot be written, memory running out or any other exception (status 1).
ProgramEnd runToEnd(Program& program);

}  // namespace froze
