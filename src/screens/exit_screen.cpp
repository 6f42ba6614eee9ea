/*
 * Ends the program through its machine; no destination is returned.
 */
#include "screens/exit_screen.h"

#include "flow/program.h"

namespace froze {

void showExitScreen(Program& program) { program.machine.endProgram(); }

}  // namespace froze
