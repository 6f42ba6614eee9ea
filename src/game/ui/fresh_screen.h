#pragma once
#include "machine/machine.h"

namespace froze {

// A cleared 640 x 480 screen with the standard palette: passing through the text mode makes the
// second change a real one, whatever mode and palette were in force.
inline void startFreshScreen(Machine& machine) {
    machine.clearScreen();
    machine.setScreenMode(0);
    machine.setScreenMode(12);
}

}  // namespace froze
