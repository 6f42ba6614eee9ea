/*
 * Closes the files, shows win.bmp on a cleared screen and, after a key, leads to the exit screen.
 */
#include "screens/win_screen.h"

#include "base/program.h"
#include "pictures/show_bitmap.h"

namespace froze {

Destination showWinScreen(Program& program) {
    Machine& machine = program.machine;
    machine.closeAllFiles();
    machine.clearScreen();
    showBitmap(machine, "win.bmp");
    machine.waitForKey();
    return Destination::ExitScreen;
}

}  // namespace froze
