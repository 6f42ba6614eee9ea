#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace froze::testing {

// A text row as the screen reader and `text` give it: one UTF-8 character a cell.
std::vector<std::string> textCells(std::string_view row);

// Cells `first` (from 1) to `first + count - 1`, joined; those past the row's end are left out.
std::string textCellRange(std::string_view row, int first, int count);

int textCellCount(std::string_view row);

}  // namespace froze::testing
