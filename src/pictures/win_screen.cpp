/*
 * Answers Destination::ExitScreen at once, without reading the program passed in.
 */
#include "pictures/win_screen.h"

#include "flow/program.h"

namespace froze {

Destination showWinScreen(Program&) { return Destination::ExitScreen; }

}  // namespace froze
