/*
 * Checks the emulated Screen: its modes and palettes, the limits on arguments, text output with
 * wrapping and scrolling, and the rendered image. Tests put a screen into a mode, drive it by
 * cursor, colour and print calls, and then read the result back as text rows, attribute rows,
 * cells or pixels. Cursor position, colours and mode are state that one call leaves for the next,
 * so the order of calls within a test matters. Rows and columns count from 1, pixels from 0. The
 * last test covers the version number, which tells whether anything visible changed.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "capture/screen_reader.h"
#include "machine/program_end.h"
#include "machine/screen.h"

namespace froze {
namespace {

// Tests that use a plain Screen instead rely on a new one starting in text mode, mode 0.
Screen screenInMode(int mode) {
    Screen screen;
    screen.setMode(mode);
    return screen;
}

// Turns the screen's row number, counted from 1, into an index counted from 0; row 0 is not a
// valid argument.
std::string textRow(const Screen& screen, int row) { return readTextRows(screen)[static_cast<std::size_t>(row - 1)]; }

TEST(ScreenMode, SettingTheActiveModeAgainKeepsEverything) {
    Screen screen = screenInMode(12);
    screen.setTextColour(4);
    screen.moveCursor(5, 10);
    screen.printText("kept", false);
    screen.setPaletteEntry(1, 63);
    // False means that nothing changed. The checks below cover text, cursor, colour and palette,
    // which a real mode change would reset.
    EXPECT_FALSE(screen.setMode(12));
    EXPECT_EQ(textRow(screen, 5).substr(9, 4), "kept");
    EXPECT_EQ(screen.cursorColumn(), 14);
    EXPECT_EQ(screen.foreground(), 4);
    // The lowest component of the colour number is red, so 63 is full red with no green or blue.
    EXPECT_EQ(screen.palette()[1], (PaletteColour{63, 0, 0}));
}

TEST(ScreenMode, ARealChangeClearsHomesAndLoadsTheStandardPalette) {
    Screen screen = screenInMode(13);
    // Entry 14 is blackened so that finding it yellow again after the mode changes proves the
    // palette was reloaded.
    screen.setPaletteEntry(14, 0);
    screen.drawFilledBox(0, 0, 319, 199, 200);
    screen.moveCursor(3, 3);
    EXPECT_TRUE(screen.setMode(0));
    EXPECT_TRUE(screen.setMode(12));
    EXPECT_EQ(screen.pixel(100, 100), 0);
    EXPECT_EQ(screen.cursorRow(), 1);
    EXPECT_EQ(screen.cursorColumn(), 1);
    EXPECT_EQ(screen.palette()[6], (PaletteColour{42, 21, 0}));
    EXPECT_EQ(screen.palette()[14], (PaletteColour{63, 63, 21}));
    // Mode 12 has attributes 0 to 15, so entry 16 must not keep the colour that mode 13 gave it.
    EXPECT_EQ(screen.palette()[16], (PaletteColour{}));

    screen.setMode(13);
    EXPECT_EQ(screen.palette()[31], (PaletteColour{63, 63, 63}));
    EXPECT_EQ(screen.palette()[32], (PaletteColour{0, 0, 63}));
    // An unsupported mode throws before anything is switched, so mode 13 stays active.
    EXPECT_THROW(screen.setMode(1), RuntimeError);
    EXPECT_EQ(screen.mode(), 13);
}

TEST(ScreenMode, GridsFollowTheMode) {
    struct Case {
        int mode, columns, rows, width, height;
    };
    // The pixel sizes follow from the character cells: 9 x 16 in mode 0 (80 x 9 = 720, 25 x 16 =
    // 400), 8 x 16 in mode 12 and 8 x 8 in mode 13.
    for (const Case& c : {Case{0, 80, 25, 720, 400}, Case{12, 80, 30, 640, 480}, Case{13, 40, 25, 320, 200}}) {
        const Screen screen = screenInMode(c.mode);
        EXPECT_EQ(screen.columns(), c.columns) << c.mode;
        EXPECT_EQ(screen.rows(), c.rows) << c.mode;
        EXPECT_EQ(screen.pixelWidth(), c.width) << c.mode;
        EXPECT_EQ(screen.pixelHeight(), c.height) << c.mode;
        std::vector<std::uint8_t> image;
        screen.renderAttributes(image);
        // The image holds one byte per pixel, the attribute and not the colour: 720 x 400 gives
        // 288000 bytes in mode 0.
        EXPECT_EQ(image.size(), static_cast<std::size_t>(c.width * c.height)) << c.mode;
    }
}

TEST(ScreenArguments, OutOfRangeIsAnIllegalFunctionCall) {
    struct Case {
        const char* what;
        int mode;
        std::function<void(Screen&)> call;
    };
    // Most values lie just outside their range, so that a limit moved by one is noticed.
    // Background 0 in mode 12 differs: the value is in range for text mode, but a graphics mode
    // takes no background argument at all.
    const std::vector<Case> cases = {
        {"row 0", 12, [](Screen& s) { s.moveCursor(0, 1); }},
        {"row below the grid", 12, [](Screen& s) { s.moveCursor(31, 1); }},
        {"column beyond 40 in mode 13", 13, [](Screen& s) { s.moveCursor(1, 41); }},
        {"column beyond 80", 0, [](Screen& s) { s.moveCursor(1, 81); }},
        {"colour 16 in mode 12", 12, [](Screen& s) { s.setTextColour(16); }},
        {"colour 256 in mode 13", 13, [](Screen& s) { s.setTextColour(256); }},
        {"colour 32 in mode 0", 0, [](Screen& s) { s.setTextColour(32); }},
        {"negative colour", 13, [](Screen& s) { s.setTextColour(-1); }},
        {"background 8", 0, [](Screen& s) { s.setTextColour(7, 8); }},
        {"background in a graphics mode", 12, [](Screen& s) { s.setTextColour(7, 0); }},
        {"pixel in text mode", 0, [](Screen& s) { s.plotPixel(0, 0, 1); }},
        {"pixel attribute 16 in mode 12", 12, [](Screen& s) { s.plotPixel(0, 0, 16); }},
        {"box in text mode", 0, [](Screen& s) { s.drawFilledBox(0, 0, 1, 1, 1); }},
        {"circle in text mode", 0, [](Screen& s) { s.drawCircle(10, 10, 5); }},
        {"negative radius", 12, [](Screen& s) { s.drawCircle(10, 10, -1); }},
        {"fill in text mode", 0, [](Screen& s) { s.floodFill(10, 10); }},
        {"palette attribute 16 in mode 12", 12, [](Screen& s) { s.setPaletteEntry(16, 0); }},
        {"palette component 64", 13, [](Screen& s) { s.setPaletteEntry(1, 64); }},
        {"negative palette colour", 13, [](Screen& s) { s.setPaletteEntry(1, -1); }},
    };
    for (const Case& c : cases) {
        // A fresh screen per case keeps a failed call from influencing the next one.
        Screen screen = screenInMode(c.mode);
        EXPECT_THROW(c.call(screen), RuntimeError) << c.what;
    }
}

TEST(ScreenText, ATextThatDoesNotFitStartsOnTheNextRow) {
    Screen screen = screenInMode(12);
    // Columns 75 to 80 hold six characters. Six stay on the row; a seventh makes the whole text
    // move down, leaving row 5 blank instead of splitting it.
    screen.moveCursor(3, 75);
    screen.printText("123456", false);  // exactly fits
    EXPECT_EQ(textRow(screen, 3).substr(74), "123456");
    screen.moveCursor(5, 75);
    screen.printText("1234567", false);
    EXPECT_EQ(textRow(screen, 5), std::string(80, ' '));
    EXPECT_EQ(textRow(screen, 6).substr(0, 8), "1234567 ");
    EXPECT_EQ(screen.cursorColumn(), 8);
}

TEST(ScreenText, ATextLongerThanARowWrapsFromColumnOne) {
    Screen screen = screenInMode(13);
    screen.moveCursor(2, 1);
    // The 40 letters fill row 2, "bc" goes on in row 3, and the line end puts the cursor on row 4.
    screen.printText(std::string(40, 'a') + "bc", true);
    EXPECT_EQ(textRow(screen, 2), std::string(40, 'a'));
    EXPECT_EQ(textRow(screen, 3).substr(0, 3), "bc ");
    EXPECT_EQ(screen.cursorRow(), 4);
    EXPECT_EQ(screen.cursorColumn(), 1);
}

TEST(ScreenText, TheLastColumnHoldsTheCursorUntilTheNextCharacterOrLineEnd) {
    Screen screen = screenInMode(12);
    screen.moveCursor(4, 80);
    screen.printText("x", false);
    // The wrap is put off: the cursor stays on column 80 after "x", and "y" is what moves it to
    // row 5.
    EXPECT_EQ(screen.cursorRow(), 4);
    EXPECT_EQ(screen.cursorColumn(), 80);
    screen.printText("y", false);
    EXPECT_EQ(textRow(screen, 4).back(), 'x');
    EXPECT_EQ(textRow(screen, 5).front(), 'y');

    // A full-width line ending the line leaves no empty row.
    screen.moveCursor(8, 1);
    // The put-off wrap and the line end count as one step, from row 8 to row 9. Taken separately
    // they would put "next" on row 10.
    screen.printText(std::string(80, '-'), true);
    screen.printText("next", true);
    EXPECT_EQ(textRow(screen, 9).substr(0, 4), "next");
}

TEST(ScreenText, ALineEndOnTheBottomRowScrollsUpOneRow) {
    Screen screen = screenInMode(12);
    screen.setTextColour(14);
    screen.moveCursor(1, 1);
    screen.printText("top", true);
    screen.printText("second", true);
    screen.moveCursor(30, 1);
    screen.printText("bottom", true);
    EXPECT_EQ(textRow(screen, 1).substr(0, 6), "second");
    EXPECT_EQ(textRow(screen, 29).substr(0, 6), "bottom");
    // Index 29 is screen row 30. Its 80 cells are compared as 160 zeros, so the new row must be
    // empty of colour although the text colour is 14.
    EXPECT_EQ(readAttributeRows(screen)[29], std::string(160, '0'));
    for (int x = 0; x < 640; ++x) EXPECT_EQ(screen.pixel(x, 479), 0);
    EXPECT_EQ(screen.cursorRow(), 30);
    EXPECT_EQ(screen.cursorColumn(), 1);

    // The last column of the bottom row scrolls only when the next character comes.
    screen.moveCursor(30, 80);
    // Nothing scrolls yet, so "bottom" is still on row 29. The "!" then moves it to row 28 and "z"
    // to row 29, and lands in column 1 of row 30 itself.
    screen.printText("z", false);
    EXPECT_EQ(textRow(screen, 29).substr(0, 6), "bottom");
    screen.printText("!", false);
    EXPECT_EQ(textRow(screen, 28).substr(0, 6), "bottom");
    EXPECT_EQ(textRow(screen, 29).back(), 'z');
    EXPECT_EQ(textRow(screen, 30).front(), '!');
}

TEST(ScreenText, TextModeScrollsCellsWithTheirColoursAndTheNewRowTakesAttributeZero) {
    Screen screen;
    screen.setTextColour(14, 1);
    screen.moveCursor(25, 1);
    screen.printText("last", true);
    EXPECT_EQ(screen.cell(24, 1).character, 'l');
    // Background 1 in the high four bits and foreground 14 in the low ones: 1 x 16 + 14 = 0x1e.
    // The line was printed on row 25 and scrolled to 24 with its colours.
    EXPECT_EQ(screen.cell(24, 1).attribute, 0x1e);
    EXPECT_EQ(readAttributeRows(screen)[24], std::string(160, '0'));
    EXPECT_EQ(textRow(screen, 25), std::string(80, ' '));
}

TEST(ScreenText, PrintNumberWritesSignDigitsBlankAndEndsTheLine) {
    struct Case {
        std::int16_t n;
        std::string shown;
    };
    for (const Case& c :
         {Case{0, " 0 "}, Case{7, " 7 "}, Case{-50, "-50 "}, Case{-32768, "-32768 "}, Case{32767, " 32767 "}}) {
        Screen screen = screenInMode(12);
        screen.moveCursor(2, 1);
        screen.printText("n:", false);
        screen.printNumber(c.n);
        // Three more characters than the number's own: two for "n:" and one for the untouched
        // blank after it, which shows that nothing else was written.
        EXPECT_EQ(textRow(screen, 2).substr(0, c.shown.size() + 3), "n:" + c.shown + " ") << c.n;
        EXPECT_EQ(screen.cursorRow(), 3) << c.n;
        EXPECT_EQ(screen.cursorColumn(), 1) << c.n;
    }
    // The number moves as a whole when it does not fit.
    Screen screen = screenInMode(12);
    // With its trailing blank the number is seven characters long, one more than columns 75 to 80
    // hold. It goes to row 3, and its line end leaves the cursor on row 4.
    screen.moveCursor(2, 75);
    screen.printNumber(-32768);
    EXPECT_EQ(textRow(screen, 3).substr(0, 7), "-32768 ");
    EXPECT_EQ(screen.cursorRow(), 4);
}

TEST(ScreenText, ACharacterReplacesItsWholeCell) {
    Screen screen = screenInMode(12);
    // The box covers the first two 8 x 16 cells with colour 9, which must be gone afterwards. The
    // solid block turns the first cell to 14; the "A" in colour 0 turns the second to 0, its
    // background included.
    screen.drawFilledBox(0, 0, 15, 15, 9);
    screen.setTextColour(14);
    screen.printText("\xdb", false);
    screen.setTextColour(0);
    screen.printText("A", false);
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 8; ++x) EXPECT_EQ(screen.pixel(x, y), 14);
        for (int x = 8; x < 16; ++x) EXPECT_EQ(screen.pixel(x, y), 0);
    }
}

TEST(ScreenText, TextModeCellsHoldCharacterAndColours) {
    Screen screen;
    screen.setTextColour(15, 4);
    screen.clear();
    // The last cell shows that clear fills the whole grid with the current colours: 4 x 16 + 15 =
    // 0x4f.
    EXPECT_EQ(screen.cell(25, 80).attribute, 0x4f);
    screen.printText("A", false);
    screen.setTextColour(20);  // 16 and up blink
    screen.printText("B", false);
    EXPECT_EQ(screen.cell(1, 1).character, 'A');
    EXPECT_EQ(screen.cell(1, 1).attribute, 0x4f);
    // Colour 20 is 16 + 4: the 16 becomes the top bit, 0x80, and the 4 stays the foreground. With
    // background 4 kept from before, that gives 0x80 + 0x40 + 0x04 = 0xc4.
    EXPECT_EQ(screen.cell(1, 2).attribute, 0xc4);
}

TEST(ScreenText, TextModeCellsAreNinePixelsWideWithLineDrawingCarriedOn) {
    Screen screen;
    screen.setTextColour(14, 1);
    // The four characters start at pixels 0, 9, 18 and 27, so their ninth columns are 8, 17, 26
    // and 35. A ninth column that carries nothing on shows background 1.
    screen.printText("\xc4\xdb\xb0M", false);
    std::vector<std::uint8_t> image;
    screen.renderAttributes(image);
    const auto at = [&](int x, int y) { return image[static_cast<std::size_t>(y * 720 + x)]; };
    const int middle = 7;  // the line of ─
    EXPECT_EQ(at(7, middle), 14);
    EXPECT_EQ(at(8, middle), 14);      // ─ carries its eighth column on
    EXPECT_EQ(at(9 + 8, middle), 14);  // █ too
    EXPECT_EQ(at(18 + 8, middle), 1);  // ░ is not a line-drawing character
    EXPECT_EQ(at(27, 4), 14);          // M starts at pixel 27
    EXPECT_EQ(at(27 + 8, 4), 1);
}

TEST(ScreenText, OnlyLineDrawingCharactersCarryIntoTheNinthColumn) {
    // The range is 0xC0 to 0xDF, checked at both ends and at the codes just outside.
    for (const auto& [code, carried] : {std::pair<std::uint8_t, bool>{0xBF, false},
                                        {0xC0, true},
                                        {0xDF, true},
                                        {0xE0, false},
                                        {0x00, false},
                                        {0xFF, false}})
        EXPECT_EQ(carriesIntoNinthColumn(code), carried) << static_cast<int>(code);

    // On the screen, with glyphs that all reach their eighth column.
    for (const auto& [code, carried] :
         {std::pair<std::uint8_t, bool>{0xB2, false}, {0xC0, true}, {0xDF, true}, {0xEC, false}}) {
        SCOPED_TRACE(static_cast<int>(code));
        Screen screen;
        screen.setTextColour(14, 1);
        screen.printText(std::string(1, static_cast<char>(code)), false);
        std::vector<std::uint8_t> image;
        screen.renderAttributes(image);
        int eighthLit = 0;
        for (int y = 0; y < 16; ++y) {
            const std::uint8_t eighth = image[static_cast<std::size_t>(y * 720 + 7)];
            eighthLit += eighth == 14;
            // A carried column repeats the eighth line by line, lit or not; otherwise it is
            // background 1 on all 16 lines.
            EXPECT_EQ(image[static_cast<std::size_t>(y * 720 + 8)], carried ? eighth : 1) << "line " << y;
        }
        // Without a lit pixel in the eighth column, a carried and an uncarried ninth would look
        // alike and the check above would prove nothing.
        EXPECT_GT(eighthLit, 0);
    }
}

}  // namespace
}  // namespace froze

namespace froze {
namespace {

// The window presents a frame only when the version moves, so redrawing what is already there
// must leave it alone.
TEST(ScreenVersion, MovesOnlyWhenSomethingVisibleChanges) {
    for (int mode : {0, 12, 13}) {
        Screen screen;
        screen.setMode(mode);
        // Going to another mode and back forces a real change, as setting the active mode again
        // does nothing.
        screen.setMode(mode == 0 ? 12 : 0);
        screen.setMode(mode);
        screen.moveCursor(2, 3);
        screen.printText("Enter to Select", true);
        if (mode != 0) screen.drawFilledBox(100, 100, 110, 110, 3);
        const std::uint64_t drawn = screen.version();
        screen.moveCursor(2, 3);
        screen.printText("Enter to Select", true);
        if (mode != 0) {
            screen.drawFilledBox(100, 100, 110, 110, 3);
            // The pixel lies inside the box and already has colour 3.
            screen.plotPixel(105, 105, 3);
        }
        EXPECT_EQ(screen.version(), drawn) << "mode " << mode;
        screen.moveCursor(2, 3);
        screen.printText("E", false);
        // The same "n" is printed over itself, so the colour is the one thing that differs, and
        // that alone must move the version.
        screen.setTextColour(mode == 0 ? 14 : 1);
        screen.printText("n", false);
        EXPECT_GT(screen.version(), drawn) << "mode " << mode;
    }
}

}  // namespace
}  // namespace froze
