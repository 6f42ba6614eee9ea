/*
 * Shows the closing notice in text mode from a table of coloured rows, then ends the program. Rows
 * are padded with blanks before printing, so the background colour covers their full width instead
 * of stopping at the last letter.
 */
#include "game/screens/exit_screen.h"

#include <array>
#include <string>

#include "game/music/fm_voices.h"
#include "game/state/program.h"

namespace froze {

namespace {

constexpr int red = 4, blue = 1, white = 15, yellow = 14, grey = 7, black = 0;

// Describes one print call rather than one screen line, since a line can be made of several rows
// with different colours.
struct NoticeRow {
    int foreground;
    int background;
    int indent;
    const char* text;
    int width;  // padded with blanks or cut to this many characters
    // When false, the next row continues on the same screen line.
    bool endLine;
};

// The second and third rows share a screen line in two colours: 65 characters without a line end,
// then 15 more, make up 80.
constexpr std::array<NoticeRow, 23> noticeRows{{
    {white, red, 32, "TundRalia FroZe v1.1", 80, true},
    {white, blue, 13, "By the FroZe team                        Produced by", 65, false},
    {red, blue, 1, "Brenvolt", 15, true},
    {red, blue, 0, "", 80, true},
    {white, blue, 8, "Thank you for playing TundRalia FroZe!", 80, true},
    {white, blue, 8, "", 80, true},
    {white, blue, 8, "Eight levels of flakes are waiting for you whenever you come back:", 80, true},
    {white, blue, 8, "pick your difficulty, catch the flakes and beat the score to defeat.", 80, true},
    {white, blue, 8, "", 80, true},
    {white, blue, 8, "Everything about the game, its controls, its files and how to write", 80, true},
    {white, blue, 8, "your own songs and pictures is in README.md in the game's folder.", 80, true},
    {white, blue, 8, "", 80, true},
    {white, blue, 8, "You may copy and share this game freely; see README.md for the terms.", 80, true},
    {white, blue, 8, "Have fun, and stay warm out there in the tundra.", 80, true},
    {yellow, blue, 0, "", 80, true},
    {yellow, blue, 30, "Brenvolt", 80, true},
    {yellow, blue, 30, "The TundRalia FroZe team", 80, true},
    {yellow, blue, 30, "No postal address: everything", 80, true},
    {yellow, blue, 30, "is in README.md", 80, true},
    {yellow, blue, 0, "", 80, true},
    {red, blue, 13, "Brenvolt:", 80, true},
    {white, blue, 13, "Questions and problems: see \"Reporting problems\" in README.md", 80, true},
    {white, blue, 14, "Thanks again for playing!", 80, true},
}};

// The indent counts towards the width: an eight-letter text with indent 1 and width 15 takes 9
// characters and gets 6 blanks after it. An empty text gives a row of blanks, which paints a plain
// coloured bar.
std::string padded(const NoticeRow& row) {
    std::string text = std::string(static_cast<std::size_t>(row.indent), ' ') + row.text;
    text.resize(static_cast<std::size_t>(row.width), ' ');
    return text;
}

}  // namespace

void showExitScreen(Program& program) {
    Machine& machine = program.machine;
    resetFmChip(machine);
    machine.closeAllFiles();
    machine.setScreenMode(0);
    machine.setTextColour(grey, black);
    machine.clearScreen();
    for (const NoticeRow& row : noticeRows) {
        machine.setTextColour(row.foreground, row.background);
        machine.printText(padded(row), row.endLine);
    }
    // The last row leaves its own colours in force, so grey on black is restored before the
    // program ends.
    machine.setTextColour(grey, black);
    // The function is declared as not returning, so this call must not come back.
    machine.endProgram();
}

}  // namespace froze
