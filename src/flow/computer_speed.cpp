/*
 * Passes straight on to FinishStartUp without asking or changing anything.
 */
#include "flow/computer_speed.h"

#include "flow/program.h"

namespace froze {

Destination selectComputerSpeed(Program&) { return Destination::FinishStartUp; }

}  // namespace froze
