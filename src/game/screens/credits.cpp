/*
 * Prints the credits from a table of positioned, coloured lines, waits for Enter and returns to
 * the main menu. Table order matters: one entry prints wherever the entry before it left the
 * cursor, and a later entry may share its row.
 */
#include "game/screens/credits.h"

#include <array>

#include "game/state/program.h"
#include "game/ui/fresh_screen.h"

namespace froze {

namespace {

struct CreditLine {
    int row;
    int column;
    int colour;
    const char* text;
};

// The music line follows the trademark line without a cursor move, so it starts in column 1 of
// row 20; "[Press Enter]" then overwrites its columns 34 to 46.
constexpr int cursorAsLeft = 0;

// Keep the 17 in step with the rows: a larger count would leave entries with a null text. The
// trademark text has 74 characters from column 3 and ends in column 76; one that ran past column
// 80 would push the music line below row 20.
constexpr std::array<CreditLine, 17> creditLines{{
    {2, 30, 15, "TundRalia FroZe  V 1.1"},
    {6, 35, 14, "Credits:"},
    {8, 20, 1, "Concept:"},
    {8, 50, 14, "The FroZe team"},
    {9, 20, 1, "Programmed by:"},
    {9, 50, 14, "The FroZe team"},
    {10, 20, 1, "Muzak and additional Code:"},
    {10, 50, 14, "The FroZe music team"},
    {11, 20, 1, "Distribution:"},
    {11, 50, 4, "Brenvolt"},
    {13, 15, 2, "Brenvolt staff: design, code, music, pictures and testing"},
    {16, 19, 1, "Made for a VGA PC with an FM synthesiser card"},
    {17, 13, 1, "The game's documentation: README.md in the game's folder"},
    {18, 13, 1, "To report a problem, see \"Reporting problems\" in README.md"},
    {19, 3, 1, "TundRalia FroZe is a trademark of Brenvolt. Other names are their owners'."},
    {cursorAsLeft, cursorAsLeft, 3, "Music: QVX songs on FM sound"},
    {20, 34, 2, "[Press Enter]"},
}};

}  // namespace

Destination showCredits(Program& program) {
    Machine& machine = program.machine;
    startFreshScreen(machine);
    for (const CreditLine& line : creditLines) {
        if (line.row != cursorAsLeft) machine.moveCursor(line.row, line.column);
        machine.setTextColour(line.colour);
        machine.printText(line.text, true);
    }
    // Enter arrives as a carriage return; other keys are read and dropped.
    while (machine.readKey() != "\r") {}
    return Destination::EnterMainMenu;
}

}  // namespace froze
