/*
 * Answers at once with the destination that finishes the start-up.
 */
#include "screens/splash.h"

#include "flow/program.h"

namespace froze {

Destination showSplash(Program&) { return Destination::FinishStartUp; }

}  // namespace froze
