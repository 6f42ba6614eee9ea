/*
 * Asks for the computer's speed with a single digit and stores 1 to 8 in the settings, where
 * playLevel later uses it to pick the pause between flake steps. The inner loop redraws the
 * question and polls the keyboard until a digit decides; the outer loop clears the screen and asks
 * again after a 9.
 */
#include "game/screens/select_computer_speed.h"

#include <array>
#include <string_view>

#include "game/state/program.h"
#include "game/ui/highlight_menu.h"

namespace froze {

namespace {

// The ten choices fill rows 4 to 13, just above the reply on row 14. Keys are matched by digit,
// not by index here, so a new choice also needs its own test below.
constexpr std::array<std::string_view, 10> speedChoices{
    "1)Super Suck", "2)33mhz",  "3)66mhz",  "4)75mhz",    "5)100mhz",
    "6)133mhz",     "7)166mhz", "8)200mhz", "9)Any CRAY", "0)Quit",
};

void drawQuestion(Machine& machine) {
    drawMenuHeader(machine, titleHeader("alia Fro", ""));
    machine.moveCursor(3, 1);
    machine.printText("Enter your Computer Speed", true);
    machine.setTextColour(2);
    for (std::string_view choice : speedChoices) machine.printText(choice, true);
    machine.moveCursor(18, 10);
    machine.printText("Isn't this a dated selection? Just pick one.", true);
}

}  // namespace

Destination selectComputerSpeed(Program& program) {
    Machine& machine = program.machine;
    machine.setScreenMode(12);
    bool claimedCray = false;
    for (;;) {
        machine.clearScreen();
        if (claimedCray) {
            // Printed in the list's colour, left from the pass before.
            machine.moveCursor(14, 4);
            machine.printText("Yeah right you liar!!!", true);
        }
        for (;;) {
            drawQuestion(machine);
            const Key key = machine.readKey();
            // Guards key[0]: an empty or longer key string just leads to another redraw and poll.
            if (key.size() != 1) continue;
            const char digit = key[0];
            if (digit >= '1' && digit <= '8') {
                // The character '3' becomes 3.0, for example.
                program.settings.speedSetting = static_cast<float>(digit - '0');
                return Destination::Splash;
            }
            if (digit == '0') return Destination::ExitScreen;
            // Leaves only the inner loop, so the question comes back with the reply shown.
            if (digit == '9') break;
        }
        claimedCray = true;
    }
}

}  // namespace froze
