/*
 * Turns a screen's cells back into text, for dumps and for the terminal. `readCell` gives one
 * reading per cell, straight from the cell in text mode and by matching pixels against a font
 * otherwise. `readRows` walks the cells and lets its caller decide how a reading is written, as a
 * character or as attribute digits. The dump functions put a header before those rows, and
 * `plainTextScreen` trims them instead.
 */
#include "capture/screen_reader.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <map>
#include <optional>
#include <string_view>

#include "machine/fonts.h"
#include "machine/screen.h"

namespace froze {

namespace {

// Code page 437 in UTF-8. 0 and 255 show nothing, so they read as blanks.
constexpr std::array<std::string_view, 256> cp437{{
    " ", "☺", "☻", "♥", "♦",  "♣", "♠", "•", "◘", "○", "◙", "♂", "♀",  "♪", "♫", "☼", "►", "◄", "↕", "‼", "¶", "§",
    "▬", "↨", "↑", "↓", "→",  "←", "∟", "↔", "▲", "▼", " ", "!", "\"", "#", "$", "%", "&", "'", "(", ")", "*", "+",
    ",", "-", ".", "/", "0",  "1", "2", "3", "4", "5", "6", "7", "8",  "9", ":", ";", "<", "=", ">", "?", "@", "A",
    "B", "C", "D", "E", "F",  "G", "H", "I", "J", "K", "L", "M", "N",  "O", "P", "Q", "R", "S", "T", "U", "V", "W",
    "X", "Y", "Z", "[", "\\", "]", "^", "_", "`", "a", "b", "c", "d",  "e", "f", "g", "h", "i", "j", "k", "l", "m",
    "n", "o", "p", "q", "r",  "s", "t", "u", "v", "w", "x", "y", "z",  "{", "|", "}", "~", "⌂", "Ç", "ü", "é", "â",
    "ä", "à", "å", "ç", "ê",  "ë", "è", "ï", "î", "ì", "Ä", "Å", "É",  "æ", "Æ", "ô", "ö", "ò", "û", "ù", "ÿ", "Ö",
    "Ü", "¢", "£", "¥", "₧",  "ƒ", "á", "í", "ó", "ú", "ñ", "Ñ", "ª",  "º", "¿", "⌐", "¬", "½", "¼", "¡", "«", "»",
    "░", "▒", "▓", "│", "┤",  "╡", "╢", "╖", "╕", "╣", "║", "╗", "╝",  "╜", "╛", "┐", "└", "┴", "┬", "├", "─", "┼",
    "╞", "╟", "╚", "╔", "╩",  "╦", "╠", "═", "╬", "╧", "╨", "╤", "╥",  "╙", "╘", "╒", "╓", "╫", "╪", "┘", "┌", "█",
    "▄", "▌", "▐", "▀", "α",  "ß", "Γ", "π", "Σ", "σ", "µ", "τ", "Φ",  "Θ", "Ω", "δ", "∞", "φ", "ε", "∩", "≡", "±",
    "≥", "≤", "⌠", "⌡", "÷",  "≈", "°", "∙", "·", "√", "ⁿ", "²", "■",  " ",
}};

constexpr std::string_view unreadable = "\u2591";  // ░

// A cell's pixels of one attribute, a row a byte, the leftmost pixel in the high bit.
using CellBits = std::array<std::uint8_t, 16>;

// Glyph bitmaps to codes, for reading cells back. Where two codes share a glyph the lower one
// wins; empty glyphs are left out, since an empty cell reads as a blank.
class GlyphIndex {
public:
    // Going down from 255 lets a lower code overwrite a higher one with the same glyph. An 8-row
    // font leaves the last eight bytes zero, just as reading an 8-row cell does, so the keys still
    // match.
    explicit GlyphIndex(const Font& font) {
        for (int code = 255; code >= 1; --code) {
            CellBits bits{};
            std::copy_n(font.glyph(static_cast<unsigned char>(code)), font.height, bits.begin());
            if (bits != CellBits{}) codes_[bits] = static_cast<unsigned char>(code);
        }
    }
    std::optional<unsigned char> find(const CellBits& bits) const {
        const auto found = codes_.find(bits);
        if (found == codes_.end()) return std::nullopt;
        return found->second;
    }

private:
    std::map<CellBits, unsigned char> codes_;
};

// Both indexes are built once, on the first call, and then shared by later readings.
const GlyphIndex& glyphIndexOf(int mode) {
    static const GlyphIndex index16(vgaFont8x16()), index8(biosFont8x8());
    return mode == 13 ? index8 : index16;
}

// What a cell shows: a character in an attribute, or nothing readable.
struct CellReading {
    // The defaults describe a blank cell, which is what an empty `{}` returns.
    bool readable = true;
    unsigned char code = ' ';
    int attribute = 0;
};

// Rows and columns count from 1. On a screen 320 wide with cells 8 high, row 2, column 3 starts at
// pixel 1 * 8 * 320 + 2 * 8 = 2576. The cell height must not exceed the 16 rows that `CellBits`
// holds.
CellReading readGraphicsCell(const Screen& screen, int row, int column) {
    const int width = screen.pixelWidth(), height = screen.cellHeight();
    const std::uint8_t* pixel =
        screen.pixels().data() + static_cast<std::size_t>((row - 1) * height * width + (column - 1) * 8);
    int attribute = 0;
    CellBits bits{};
    for (int line = 0; line < height; ++line, pixel += width) {
        // Eight pixels are tested for blank at once; `memcpy` reads them whatever their alignment.
        std::uint64_t eight;
        std::memcpy(&eight, pixel, sizeof eight);
        if (eight == 0) continue;
        for (int bit = 0; bit < 8; ++bit) {
            if (pixel[bit] == 0) continue;
            // A second colour besides 0 cannot come from one glyph in one attribute.
            if (attribute != 0 && pixel[bit] != attribute) return {false};
            attribute = pixel[bit];
            // The leftmost pixel sets the high bit: pixels 0 and 3 lit give 0x80 | 0x10 = 0x90.
            bits[static_cast<std::size_t>(line)] |= static_cast<std::uint8_t>(0x80 >> bit);
        }
    }
    // Blank cells must be answered before the lookup, as the index holds no empty glyph and would
    // call them unreadable.
    if (attribute == 0) return {};
    const std::optional<unsigned char> code = glyphIndexOf(screen.mode()).find(bits);
    if (!code) return {false};
    return {true, *code, attribute};
}

CellReading readCell(const Screen& screen, int row, int column) {
    if (screen.mode() != 0) return readGraphicsCell(screen, row, column);
    const TextCell& cell = screen.cell(row, column);
    return {true, cell.character, cell.attribute};
}

// `show` is called left to right and appends its cell's text to the row's string.
template <typename Show>
std::vector<std::string> readRows(const Screen& screen, Show show) {
    std::vector<std::string> rows;
    for (int row = 1; row <= screen.rows(); ++row) {
        std::string& line = rows.emplace_back();
        for (int column = 1; column <= screen.columns(); ++column) show(readCell(screen, row, column), line);
    }
    return rows;
}

std::string dump(const char* kind, const std::vector<std::string>& rows, const Screen& screen, double time) {
    char header[96];
    // A header too long for the buffer is cut short, not written past its end.
    std::snprintf(header, sizeof header, "--- %s %dx%d mode %d t=%.4f ---\n", kind, screen.columns(), screen.rows(),
                  screen.mode(), time);
    std::string text = header;
    for (const std::string& row : rows) text += row + "\n";
    return text;
}

}  // namespace

std::vector<std::string> readTextRows(const Screen& screen) {
    return readRows(screen, [](const CellReading& cell, std::string& line) {
        // Many of these characters take two or three bytes, so a row's length in bytes is not its
        // column count.
        line += cell.readable ? cp437[cell.code] : unreadable;
    });
}

std::vector<std::string> readAttributeRows(const Screen& screen) {
    return readRows(screen, [](const CellReading& cell, std::string& line) {
        constexpr std::string_view digits = "0123456789abcdef";
        if (!cell.readable) {
            line += "..";
        } else {
            // High digit first: attribute 31 is written as "1f".
            line += digits[static_cast<std::size_t>(cell.attribute >> 4) & 15];
            line += digits[static_cast<std::size_t>(cell.attribute) & 15];
        }
    });
}

std::string textDump(const Screen& screen, double time) { return dump("text", readTextRows(screen), screen, time); }

std::string attributeDump(const Screen& screen, double time) {
    return dump("attrs", readAttributeRows(screen), screen, time);
}

std::string screenDumps(const Screen& screen, double time) {
    return textDump(screen, time) + attributeDump(screen, time);
}

std::string plainTextScreen(const Screen& screen) {
    if (screen.mode() != 0) return {};
    std::vector<std::string> rows = readTextRows(screen);
    // In a row of blanks alone nothing is found, and `npos` + 1 wraps to 0, so the whole row is
    // erased. The loop below relies on that to see it as empty.
    for (std::string& row : rows) row.erase(row.find_last_not_of(' ') + 1);
    while (!rows.empty() && rows.back().empty()) rows.pop_back();
    std::string text;
    for (const std::string& row : rows) text += row + "\n";
    return text;
}

}  // namespace froze
