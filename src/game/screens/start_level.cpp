/*
 * Prepares a level, shows its briefing and starts it when Enter is pressed; a level that is won or
 * repeated comes back through here. prepareLevel must run before the briefing, which prints the
 * score it sets. beginLevel runs after the wait, so its clock seed depends on when the player
 * presses Enter.
 */
#include "game/screens/start_level.h"

#include "game/play/level_setup.h"
#include "game/state/program.h"

namespace froze {

namespace {

void drawBriefing(Machine& machine, const Program& program) {
    machine.setScreenMode(12);
    machine.clearScreen();
    machine.setTextColour(15);
    machine.moveCursor(2, 33);
    machine.printText("TundRalia FroZe", true);
    machine.moveCursor(4, 2);
    machine.printText("Use ", false);
    // These are the left and right pointer characters of code page 437, standing for the arrow
    // keys.
    machine.printText("\x11\x10", false);
    machine.printText(" to move target", true);
    machine.moveCursor(5, 2);
    machine.printText("HINT: When the target goes of the screen it", true);
    machine.moveCursor(6, 2);
    machine.printText("shows up at the other end of the screen.", true);
    machine.moveCursor(7, 2);
    machine.printText("Use this to your advantage", true);
    machine.moveCursor(9, 33);
    machine.printText("Next Level: ", false);
    machine.printNumber(program.settings.levelNumber);
    machine.moveCursor(10, 33);
    machine.printText("Score to Defeat: ", false);
    machine.printNumber(program.game.scoreToDefeat);
    // The line end on the bottom row scrolls the whole briefing up by one row.
    machine.moveCursor(30, 2);
    // After the scroll the title is on row 1 and this prompt on row 29; text placed on row 1 above
    // would be lost.
    machine.printText("<Enter to begin>", true);
}

}  // namespace

Destination startLevel(Program& program) {
    prepareLevel(program);
    drawBriefing(program.machine, program);
    while (program.machine.readKey() != "\r") {}
    beginLevel(program);
    return Destination::PlayLevel;
}

}  // namespace froze
