/*
 * Shows the title picture with a losing message that changes colour until a key is pressed, then
 * returns to the main menu.
 */
#include "game/screens/lose_screen.h"

#include "common/rounding.h"
#include "game/pictures/show_bitmap.h"
#include "game/state/program.h"

namespace froze {

namespace {

constexpr const char* loseText = "YOU LOSE!!!!!!!!!";

void printLoseText(Machine& machine) {
    machine.moveCursor(15, 30);
    machine.printText(loseText, true);
}

}  // namespace

Destination showLoseScreen(Program& program) {
    Machine& machine = program.machine;
    machine.clearScreen();
    showBitmap(machine, "froze.bmp");
    printLoseText(machine);
    float loseColour = 0.0f;
    for (;;) {
        printLoseText(machine);
        loseColour += 1.0f;
        // The new colour takes effect at the next pass's print. Colours run from 1 to 15; after 15
        // the counter drops to 0 and the next pass makes it 1, so 0 is never set.
        machine.setTextColour(roundHalfEven(loseColour));
        if (loseColour > 14.0f) loseColour = 0.0f;
        if (!machine.readKey().empty()) break;
    }
    return Destination::EnterMainMenu;
}

}  // namespace froze
