/*
 * Animates two filled boxes and a two-line title by changing their colours on each pass, until the
 * space bar moves on to the rest of start-up.
 */
#include "game/screens/splash.h"

#include "common/rounding.h"
#include "game/state/program.h"

namespace froze {

Destination showSplash(Program& program) {
    Machine& machine = program.machine;
    machine.clearScreen();
    machine.setScreenMode(13);
    float boxColourA = 30.0f;
    float boxColourB = 35.0f;
    float textColour = 16.0f;
    float textStep = 0.0f;
    for (;;) {
        boxColourA += 1.0f;
        boxColourB += 1.0f;
        textColour += textStep;
        // The box colours count up and jump back after 250, to 16 and 18.
        if (boxColourA > 250.0f) boxColourA = 16.0f;
        if (boxColourB > 250.0f) boxColourB = 18.0f;
        // The text colour swings instead: the limits turn only the step, so it reaches 31 before
        // falling and 16 before rising.
        if (textColour > 30.0f) textStep = -1.0f;
        if (textColour < 17.0f) textStep = 1.0f;
        machine.drawFilledBox(39, 19, 101, 131, roundHalfEven(boxColourA));
        machine.setTextColour(roundHalfEven(textColour));
        machine.moveCursor(8, 14);
        machine.printText("Brenvolt", true);
        machine.moveCursor(9, 19);
        machine.printText("Presents...", true);
        machine.drawFilledBox(109, 119, 231, 181, roundHalfEven(boxColourB));
        if (machine.readKey() == " ") return Destination::FinishStartUp;
    }
}

}  // namespace froze
