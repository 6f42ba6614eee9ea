/*
 * Answers at once with the main menu as the destination.
 */
#include "screens/credits.h"

#include "flow/program.h"

namespace froze {

Destination showCredits(Program&) { return Destination::EnterMainMenu; }

}  // namespace froze
