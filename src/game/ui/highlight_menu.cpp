/*
 * Draws a menu and moves its highlight with the up and down keys until Enter returns the choice.
 * Each pass redraws the header and labels, reads a key and recolours the items, so a key's effect
 * shows on the next pass. Choice and colours are kept in the program's menu state, so they carry
 * over to the next menu unless a caller resets them.
 */
#include "game/ui/highlight_menu.h"

#include "common/rounding.h"
#include "game/state/program.h"

namespace froze {

void drawMenuHeader(Machine& machine, const MenuHeader& header) {
    machine.moveCursor(header.row, header.column);
    for (const HeaderPiece& piece : header.pieces) {
        machine.setTextColour(piece.colour);
        machine.printText(piece.text, piece.endLine);
    }
}

int highlightMenu(Program& program, const MenuLayout& layout) {
    Machine& machine = program.machine;
    MenuState& menu = program.menu;
    for (;;) {
        drawMenuHeader(machine, layout.header);
        for (std::size_t i = 0; i < layout.positions.size(); ++i) {
            const MenuPosition& position = layout.positions[i];
            // Positions and colours share an index, so a layout must not have more than four
            // positions.
            machine.setTextColour(roundHalfEven(menu.itemColour[i]));
            // A position without a label prints nothing but can still be chosen.
            if (!position.label) continue;
            machine.moveCursor(position.row, position.column);
            machine.printText(*position.label, true);
        }
        const Key key = machine.readKey();
        if (key == extendedKey(scan::down)) {
            menu.menuChoice += 1.0f;
        } else if (key == extendedKey(scan::up)) {
            menu.menuChoice -= 1.0f;
        } else if (key == "\r") {
            return roundHalfEven(menu.menuChoice);
        }
        // The choice wraps: up from 1 gives 0, which becomes 4, and down from 4 gives 5, which
        // becomes 1.
        if (menu.menuChoice < 1.0f) menu.menuChoice = 4.0f;
        if (menu.menuChoice > 4.0f) menu.menuChoice = 1.0f;
        // Comparing floats exactly works because the choice moves in whole steps.
        for (std::size_t i = 0; i < menu.itemColour.size(); ++i)
            menu.itemColour[i] = (static_cast<float>(i + 1) == menu.menuChoice) ? 15.0f : 2.0f;
    }
}

MenuHeader titleHeader(const std::string& third, const std::string& version) {
    MenuHeader header{2, 33, {{"Tun", 15}, {"R", 1}, {third, 15}, {"Z", 1}, {"e ", 15}}};
    if (!version.empty()) header.pieces.push_back({version, 1, true});
    return header;
}

}  // namespace froze
