/*
 * Checks how a Screen is read back as characters and colour attributes, from pixels in the
 * graphics modes and from cells in text mode. The tests print or plot on a Screen and compare
 * single cells, whole dumps, or the plain text of the screen. Rows and columns count from 1, as
 * moveCursor does, while the vectors of rows count from 0.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>

#include "capture/screen_reader.h"
#include "machine/screen.h"
#include "support/screen_cells.h"

namespace froze {
namespace {

std::string cellText(const std::string& row, int column) { return testing::textCellRange(row, column, 1); }

// An attribute row has two hex digits for each cell, so column 3 starts at offset (3 - 1) * 2 = 4.
std::string cellAttribute(const Screen& screen, int row, int column) {
    return readAttributeRows(screen)[static_cast<std::size_t>(row - 1)].substr(static_cast<std::size_t>(column - 1) * 2,
                                                                               2);
}

TEST(ScreenReader, GlyphsReadBackAsTheirCharactersInBothGraphicsModes) {
    struct Case {
        unsigned char code;
        const char* shown;
    };
    const Case cases[] = {{15, "☼"}, {16, "►"}, {17, "◄"}, {24, "↑"}, {25, "↓"}, {219, "█"}, {'A', "A"}, {'%', "%"}};
    for (const int mode : {12, 13}) {
        Screen screen;
        screen.setMode(mode);
        // The expected attributes below are these colours in hex over background 0: 200 is c8 and
        // 14 is 0e.
        screen.setTextColour(mode == 13 ? 200 : 14);
        screen.moveCursor(3, 1);
        for (const Case& c : cases) screen.printText(std::string(1, static_cast<char>(c.code)), false);
        const std::string row = readTextRows(screen)[2];
        const int count = static_cast<int>(std::size(cases));
        for (int i = 0; i < count; ++i) {
            EXPECT_EQ(cellText(row, i + 1), cases[i].shown) << "mode " << mode << " code " << int(cases[i].code);
            EXPECT_EQ(cellAttribute(screen, 3, i + 1), mode == 13 ? "c8" : "0e");
        }
        // The cell after the last glyph was never printed to: it reads as a space with attribute
        // 00, not with the current text colour.
        EXPECT_EQ(cellText(row, count + 1), " ");
        EXPECT_EQ(cellAttribute(screen, 3, count + 1), "00");
    }
}

TEST(ScreenReader, CellsThatShowNoSingleGlyphAreUnreadable) {
    Screen screen;
    screen.setMode(12);
    screen.setTextColour(15);
    screen.printText("AB", false);
    screen.plotPixel(0, 0, 15);   // not a glyph any more
    // Cells are 8 x 16 pixels in this mode, so (15, 15) is the bottom right corner of the second
    // cell, the one with the B.
    screen.plotPixel(15, 15, 4);  // two colours in one cell
    const std::string row = readTextRows(screen)[0];
    EXPECT_EQ(cellText(row, 1), "░");
    EXPECT_EQ(cellText(row, 2), "░");
    EXPECT_EQ(cellAttribute(screen, 1, 1), "..");
    EXPECT_EQ(cellAttribute(screen, 1, 2), "..");
}

TEST(ScreenReader, TextModeReadsTheCells) {
    Screen screen;
    screen.setTextColour(15, 1);
    // The length is given because the text holds a zero byte, which would end it early. That byte
    // reads back as a space.
    screen.printText(std::string("\x01\xdb\x7f\xe1\0a", 6), false);
    const std::string row = readTextRows(screen)[0];
    const std::string expected = "☺█⌂ß a";
    EXPECT_EQ(row.substr(0, expected.size()), expected);
    // The background comes first: 1f is colour 15 on 1. The seventh cell, past the six printed,
    // keeps the default 07.
    EXPECT_EQ(cellAttribute(screen, 1, 1), "1f");
    EXPECT_EQ(cellAttribute(screen, 1, 7), "07");
}

TEST(ScreenReader, DumpsHaveAHeaderAndOneLinePerRow) {
    Screen screen;
    screen.setMode(13);
    screen.printText("hi", false);
    const std::string text = textDump(screen, 45296.5);
    EXPECT_EQ(text.substr(0, text.find('\n') + 1), "--- text 40x25 mode 13 t=45296.5000 ---\n");
    // 41 is a row of 40 cells and its line end; the attribute row below has two digits a cell, so
    // 81. The 26 line ends are the header's and those of 25 rows.
    EXPECT_EQ(text.substr(text.find('\n') + 1, 41), "hi" + std::string(38, ' ') + "\n");
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 26);
    const std::string attrs = attributeDump(screen, 0);
    EXPECT_EQ(attrs.substr(0, attrs.find('\n') + 1), "--- attrs 40x25 mode 13 t=0.0000 ---\n");
    EXPECT_EQ(attrs.substr(attrs.find('\n') + 1, 81), "0f0f" + std::string(76, '0') + "\n");
}

TEST(ScreenReader, PlainTextKeepsTheRowsUpToTheLastWrittenOneWithoutTrailingBlanks) {
    Screen screen;
    screen.moveCursor(2, 3);
    screen.printText("Bye  now", false);
    screen.moveCursor(4, 1);
    screen.printText("\xdb", false);
    // Blank rows above the last written one stay as empty lines, and spaces before or inside the
    // text stay too.
    EXPECT_EQ(plainTextScreen(screen), "\n  Bye  now\n\n█\n");
    screen.setMode(12);
    screen.printText("gone", false);
    EXPECT_EQ(plainTextScreen(screen), "") << "a graphics screen is no text to keep";
}

}  // namespace
}  // namespace froze
