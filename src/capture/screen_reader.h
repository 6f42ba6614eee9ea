#pragma once
#include <string>
#include <vector>

namespace froze {

class Screen;

// Reads the screen back as a person sees it. In graphics modes each cell is matched against the
// font from its pixels: one glyph in one attribute over attribute 0 reads as that code page 437
// character (UTF-8), a blank cell as a space, anything else as "░". In text mode, the cells.
std::vector<std::string> readTextRows(const Screen& screen);
// Per row, two lowercase hex digits per cell: the glyph's attribute, 00 for a blank cell, ".." for
// an unreadable one; in text mode the attribute byte.
std::vector<std::string> readAttributeRows(const Screen& screen);

// The `text` and `attrs` dumps: a header "--- text COLSxROWS mode N t=SECONDS ---" then the rows,
// each line ending in a newline. `time` is seconds since midnight.
std::string textDump(const Screen& screen, double time);
std::string attributeDump(const Screen& screen, double time);
// Both dumps, the text one first: what a run without a window prints of the screen it ended on.
std::string screenDumps(const Screen& screen, double time);

// A text screen as a terminal would keep it: each row without its trailing blanks, the blank rows
// at the end left out; nothing for a graphics screen. A window's run prints its exit notice so.
std::string plainTextScreen(const Screen& screen);

}  // namespace froze
