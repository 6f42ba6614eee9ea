/*
 * Returns the main menu as the next destination without using the program.
 */
#include "game/play_level.h"

#include "flow/program.h"

namespace froze {

Destination playLevel(Program&) { return Destination::EnterMainMenu; }

}  // namespace froze
