#pragma once


namespace froze {

struct Program;

// Runs the screens from start-up on; returns only by a ProgramEnd thrown from inside.
[[noreturn]] void runProgram(Program& program);

}  // namespace froze
