/*
 * Sends the flow to Destination::EnterMainMenu without reading the program passed in.
 */
#include "pictures/lose_screen.h"

#include "flow/program.h"

namespace froze {

Destination showLoseScreen(Program&) { return Destination::EnterMainMenu; }

}  // namespace froze
