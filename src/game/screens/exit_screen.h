#pragma once

namespace froze {

struct Program;

// Silences the FM chip, shows the closing notice on the text screen and ends the program.
[[noreturn]] void showExitScreen(Program& program);

}  // namespace froze
