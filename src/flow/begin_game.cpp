/*
 * Sends the flow straight to the main menu, leaving the program state untouched.
 */
#include "flow/begin_game.h"

#include "flow/program.h"

namespace froze {

Destination runBeginGame(Program&) { return Destination::EnterMainMenu; }

}  // namespace froze
