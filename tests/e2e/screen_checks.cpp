/*
 * Holds the screen expectations that several end-to-end tests share. Each check takes a text dump
 * and an attrs dump of the same screen and compares them cell by cell.
 */
#include "screen_checks.h"

#include <gtest/gtest.h>

namespace froze::e2e {

using testing::cellsAt;

// Zero or fewer times gives an empty string.
std::string repeated(const std::string& piece, int times) {
    std::string joined;
    for (int i = 0; i < times; ++i) joined += piece;
    return joined;
}

// Each character becomes two hex digits: "a b" in 02 gives "020002".
std::string attrsOf(const std::string& text, const std::string& attribute) {
    std::string cells;
    for (const char character : text) cells += character == ' ' ? "00" : attribute;
    return cells;
}

// A failed ASSERT leaves only this function; the calling test goes on.
void expectExitScreen(const testing::ScreenDump& text, const testing::ScreenDump& attrs) {
    ASSERT_EQ(text.kind, "text");
    ASSERT_EQ(attrs.kind, "attrs");
    EXPECT_EQ(text.mode, 0);
    ASSERT_EQ(text.columns, 80);
    ASSERT_EQ(text.rows, 25);
    // 32 blanks, 20 characters of title and 28 blanks make 80 columns.
    EXPECT_EQ(cellsAt(text, 1, 1, 80), repeated(" ", 32) + "TundRalia FroZe v1.1" + repeated(" ", 28));
    EXPECT_EQ(cellsAt(text, 2, 55, 11), "Produced by");

    // White on red, then white, red and yellow on blue from edge to edge; grey on black below.
    const std::string rowColours[25] = {"4f", "",   "14", "1f", "1f", "1f", "1f", "1f", "1f", "1f", "1f", "1f", "1f",
                                        "1e", "1e", "1e", "1e", "1e", "1e", "14", "1f", "1f", "07", "07", "07"};
    for (int row = 1; row <= 25; ++row) {
        // Row 2 changes colour after column 65, so its empty entry in the table is not used.
        const std::string expected =
            row == 2 ? repeated("1f", 65) + repeated("14", 15) : repeated(rowColours[row - 1], 80);
        EXPECT_EQ(cellsAt(attrs, row, 1, 80), expected) << "row " << row;
    }
}

void expectFreshMainMenu(const testing::ScreenDump& text, const testing::ScreenDump& attrs) {
    EXPECT_EQ(text.mode, 12);
    EXPECT_EQ(cellsAt(text, 22, 33, 15), "Enter to Select");
    EXPECT_EQ(cellsAt(attrs, 22, 33, 15), attrsOf("Enter to Select", "02"));
    const char* const items[] = {"1)Begin Game", "2)Practice Game", "3)About", "4)Exit"};
    for (int position = 1; position <= 4; ++position) {
        const std::string item = items[position - 1];
        // The items stand on rows 23 to 26, below the hint.
        const int row = 22 + position;
        const int length = static_cast<int>(item.size());
        EXPECT_EQ(cellsAt(text, row, 33, length), item);
        EXPECT_EQ(cellsAt(attrs, row, 33, length), attrsOf(item, position == 1 ? "0f" : "02")) << item;
    }
    // The title picture fills the screen around the menu.
    int pictureCells = 0;
    for (int row = 1; row <= 21; ++row)
        for (const std::string& cell : testing::cellsOfRow(text, row)) pictureCells += cell != " ";
    // More than 840 of the 1680 cells above the menu must be filled, so a blank or mostly blank
    // screen fails.
    EXPECT_GT(pictureCells, 21 * 80 / 2);
}

}  // namespace froze::e2e
