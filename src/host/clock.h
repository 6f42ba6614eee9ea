#pragma once

namespace froze {

// Seconds on a clock that only moves forward, from an arbitrary start.
double monotonicSeconds();
// Sleeps until monotonicSeconds() reaches `deadline`, as precisely as the system can.
void sleepUntilMonotonic(double deadline);
// Seconds since local midnight now.
double localTimeOfDay();

}  // namespace froze
