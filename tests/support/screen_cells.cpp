/*
 * Cuts a UTF-8 row into one string per character, and builds both the range and the count on that
 * split, so all three agree on what a cell is.
 */
#include "support/screen_cells.h"

#include <algorithm>

namespace froze::testing {

namespace {

bool continuesCharacter(char byte) { return (static_cast<unsigned char>(byte) & 0xC0) == 0x80; }

}  // namespace

std::vector<std::string> textCells(std::string_view row) {
    std::vector<std::string> cells;
    for (const char byte : row) {
        // A stray continuation byte at the row's start still opens a cell, since back() needs one.
        if (!continuesCharacter(byte) || cells.empty()) cells.emplace_back();
        cells.back().push_back(byte);
    }
    return cells;
}

std::string textCellRange(std::string_view row, int first, int count) {
    const std::vector<std::string> cells = textCells(row);
    std::string joined;
    for (int c = std::max(first, 1); c < first + count && c <= static_cast<int>(cells.size()); ++c)
        joined += cells[static_cast<std::size_t>(c - 1)];
    return joined;
}

int textCellCount(std::string_view row) { return static_cast<int>(textCells(row).size()); }

}  // namespace froze::testing
