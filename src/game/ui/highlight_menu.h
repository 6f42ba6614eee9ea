#pragma once
#include <array>
#include <optional>
#include <string>
#include <vector>

namespace froze {

struct Program;
class Machine;

// One piece of a menu header: printed in its colour, ending the line or not.
struct HeaderPiece {
    std::string text;
    int colour = 15;
    bool endLine = false;
};

struct MenuHeader {
    int row = 1;
    int column = 1;
    std::vector<HeaderPiece> pieces;
};

struct MenuPosition {
    int row = 0;
    int column = 0;
    std::optional<std::string> label;  // a position without a label only sets its colour
};

struct MenuLayout {
    MenuHeader header;
    std::array<MenuPosition, 4> positions;
};

// The common four-position menu: redraws every pass, moves with the arrows, wraps, and returns
// the highlighted position (1 to 4) when Enter is pressed.
int highlightMenu(Program& program, const MenuLayout& layout);

// Moves to the header's cell and prints its pieces, each in its colour.
void drawMenuHeader(Machine& machine, const MenuHeader& header);

// The header line "TundRalia FroZe" in its two colours at row 2, column 33; `third` is the
// third piece, `version` the last piece (empty: none).
MenuHeader titleHeader(const std::string& third, const std::string& version);

}  // namespace froze
