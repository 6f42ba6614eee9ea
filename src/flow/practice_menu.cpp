/*
 * Shows no menu and sends the flow straight to the main menu.
 */
#include "flow/practice_menu.h"

#include "flow/program.h"

namespace froze {

Destination runPracticeMenu(Program&) { return Destination::EnterMainMenu; }

}  // namespace froze
