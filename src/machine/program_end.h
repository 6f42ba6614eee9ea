#pragma once
#include <stdexcept>
#include <string>

namespace froze {

// The program's exit statuses besides 0 and a stop signal's 128 + N: a failure (a file missing or
// unusable, a run-time error, an output that cannot be written) and a bad command line (an unknown
// option or value, a bad key script, no good record to replay, outputs that clash).
inline constexpr int statusFailure = 1;
inline constexpr int statusBadCommandLine = 2;

// Thrown to end the program; unwinds every screen back to the session that runs the game, which
// stops the backend.
struct ProgramEnd {
    int status = 0;
    std::string message;  // why it ended, for the trace and for a failure; may be empty
};

// A file or stream that the program was asked to write (a screenshot, a screen dump) cannot be
// written; the message names it. The program ends with status 1.
struct OutputFailure : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// A run-time error of the original machine ("Illegal function call").
// The machine reports it on the screen and the program ends with status 1.
struct RuntimeError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

inline constexpr const char* illegalFunctionCall = "Illegal function call";

[[noreturn]] inline void raiseIllegalFunctionCall() { throw RuntimeError(illegalFunctionCall); }

}  // namespace froze
