/*
 * Returns the main menu as the next destination without using the program.
 */
#include "game/start_level.h"

#include "flow/program.h"

namespace froze {

Destination startLevel(Program&) { return Destination::EnterMainMenu; }

}  // namespace froze
