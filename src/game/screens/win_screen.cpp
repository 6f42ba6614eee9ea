/*
 * Shows the winning picture until a key is pressed, then leads to the exit screen, not the menu.
 */
#include "game/screens/win_screen.h"

#include "game/pictures/show_bitmap.h"
#include "game/state/program.h"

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
