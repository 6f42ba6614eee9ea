/*
 * Runs the splash, credits and exit screens against a fake backend with a prepared list of keys,
 * then inspects the screen they leave behind. ScreenRun ties backend, machine and program
 * together, and its helpers read back text and colour attributes by row. The tests check pixels,
 * palette entries, text positions and which key ends a screen. The exit screen is different: it
 * ends by throwing ProgramEnd, so its results are read after the catch.
 */
#include <gtest/gtest.h>

#include <string>

#include "capture/screen_reader.h"
#include "game/screens/credits.h"
#include "game/screens/exit_screen.h"
#include "game/screens/splash.h"
#include "game/state/program.h"
#include "support/fake_backend.h"
#include "support/screen_cells.h"

namespace froze {
namespace {

using testing::FakeBackend;

const Key enter = "\r";
const Key up = extendedKey(scan::up);

struct ScreenRun {
    explicit ScreenRun(std::vector<Key> keys) : backend(std::move(keys)), machine(backend), program(machine) {}
    // Row and column count from 1. Each cell takes two hex digits, so column 14 starts at offset
    // 26 of its row.
    std::string attrAt(int row, int column) const {
        return readAttributeRows(machine.screen())[static_cast<std::size_t>(row - 1)].substr(
            static_cast<std::size_t>(column - 1) * 2, 2);
    }
    std::string textRow(int row) const { return readTextRows(machine.screen())[static_cast<std::size_t>(row - 1)]; }
    // The order of these members matters: the machine is built on the backend and the program on
    // the machine, and members are constructed in the order of declaration.
    FakeBackend backend;
    Machine machine;
    Program program;
};

std::string hex(int value) {
    // Room for two digits and the terminator, so 0x4f gives "4f". The value must fit in one byte,
    // as snprintf would cut off a third digit.
    char text[3];
    std::snprintf(text, sizeof text, "%02x", value);
    return text;
}

TEST(Splash, ColoursCountByPass) {
    struct Case {
        int pass, boxA, boxB, text;
    };
    // Box colours are 30 + pass and 35 + pass until they reach 250. The first then returns to 16
    // (pass 221), the second to 18 (pass 216). The text colour swings between 16 and 31 with a
    // period of 30 passes: 31 at pass 16, 30 at pass 17, 16 again at pass 31, and 20 at pass 215,
    // since 214 % 30 = 4.
    for (const Case& c : {Case{1, 31, 36, 16}, Case{2, 32, 37, 17}, Case{16, 46, 51, 31}, Case{17, 47, 52, 30},
                          Case{31, 61, 66, 16}, Case{32, 62, 67, 17}, Case{215, 245, 250, 20}, Case{216, 246, 18, 21},
                          Case{220, 250, 22, 25}, Case{221, 16, 23, 26}}) {
        // Each key other than the space bar brings one more pass, so pass - 1 of them followed by
        // a space stop the splash at the wanted pass.
        std::vector<Key> keys(static_cast<std::size_t>(c.pass - 1), Key("a"));
        keys.push_back(" ");
        ScreenRun run(keys);
        EXPECT_EQ(showSplash(run.program), Destination::FinishStartUp);
        const Screen& screen = run.machine.screen();
        EXPECT_EQ(screen.mode(), 13);
        EXPECT_EQ(screen.pixel(39, 19), c.boxA) << "pass " << c.pass;
        EXPECT_EQ(screen.pixel(101, 131), c.boxA) << "pass " << c.pass;
        EXPECT_EQ(screen.pixel(109, 119), c.boxB) << "pass " << c.pass;
        EXPECT_EQ(screen.pixel(231, 181), c.boxB) << "pass " << c.pass;
        // One pixel left of the first box is still background, which fixes the box's left edge at
        // 39.
        EXPECT_EQ(screen.pixel(38, 19), 0);
        EXPECT_EQ(testing::textCellRange(run.textRow(8), 14, 8), "Brenvolt");
        EXPECT_EQ(testing::textCellRange(run.textRow(9), 19, 11), "Presents...");
        EXPECT_EQ(run.attrAt(8, 14), hex(c.text)) << "pass " << c.pass;
    }
}

TEST(Splash, OnlyTheSpaceBarEndsIt) {
    ScreenRun run({enter, "\x1b", "q", up, extendedKey(scan::f12), " "});
    EXPECT_EQ(showSplash(run.program), Destination::FinishStartUp);
    // Five keys are passed over before the space, so the screen stops at pass 6 and the box has
    // colour 30 + 6 = 36.
    EXPECT_EQ(run.machine.screen().pixel(39, 19), 36);

    ScreenRun endless({enter, "x"});
    EXPECT_TRUE(testing::endsWhenTheKeysRunOut([&] { showSplash(endless.program); }));
}

TEST(Credits, StandardColoursAtTheirPlaces) {
    ScreenRun run({" ", "\x1b", "a", up, enter});
    run.machine.setScreenMode(12);
    // Entries 14 and 1 are changed beforehand, so the standard colours found below must have been
    // restored by the credits screen.
    run.machine.setPaletteEntry(14, 0);
    run.machine.setPaletteEntry(1, 63);
    EXPECT_EQ(showCredits(run.program), Destination::EnterMainMenu);
    const Screen& screen = run.machine.screen();
    EXPECT_EQ(screen.palette()[14], (PaletteColour{63, 63, 21}));
    EXPECT_EQ(screen.palette()[1], (PaletteColour{0, 0, 42}));
    // substr counts from 0 while attrAt counts from 1, so offset 29 here and column 30 below are
    // the same cell.
    EXPECT_EQ(run.textRow(2).substr(29, 22), "TundRalia FroZe  V 1.1");
    EXPECT_EQ(run.attrAt(2, 30), "0f");
    EXPECT_EQ(run.textRow(6).substr(34, 8), "Credits:");
    EXPECT_EQ(run.attrAt(6, 35), "0e");
    for (int row : {8, 9, 10, 11}) {
        EXPECT_EQ(run.attrAt(row, 20), "01") << row;
        // Row 11 is the exception among these four: its right-hand text has attribute 04 where the
        // others have 0e.
        EXPECT_EQ(run.attrAt(row, 50), row == 11 ? "04" : "0e") << row;
    }
    EXPECT_EQ(run.textRow(11).substr(49, 8), "Brenvolt");
    EXPECT_EQ(run.attrAt(13, 15), "02");
    EXPECT_EQ(run.attrAt(19, 3), "01");
    EXPECT_EQ(run.attrAt(20, 1), "03");
    EXPECT_EQ(run.textRow(20).substr(33, 13), "[Press Enter]");
    EXPECT_EQ(run.attrAt(20, 34), "02");
    EXPECT_EQ(run.attrAt(20, 46), "02");
}

TEST(Credits, OnlyEnterEndsIt) {
    ScreenRun run({" ", "\x1b", "a", up, extendedKey(scan::right)});
    EXPECT_TRUE(testing::endsWhenTheKeysRunOut([&] { showCredits(run.program); }));
}

TEST(ExitScreen, NoticeRowsAndColours) {
    ScreenRun run({});
    run.machine.setScreenMode(12);
    try {
        showExitScreen(run.program);
        // Reached only if the call returns, which fails the test, because the screen has to end
        // the program with status 0.
        FAIL() << "the exit screen returned";
    } catch (const ProgramEnd& end) {
        EXPECT_EQ(end.status, 0);
    }
    const Screen& screen = run.machine.screen();
    EXPECT_EQ(screen.mode(), 0);
    EXPECT_EQ(screen.cursorRow(), 23);
    EXPECT_EQ(screen.cursorColumn(), 1);
    EXPECT_EQ(screen.foreground(), 7);
    EXPECT_EQ(screen.background(), 0);
    EXPECT_EQ(run.textRow(1), std::string(32, ' ') + "TundRalia FroZe v1.1" + std::string(28, ' '));
    EXPECT_EQ(run.textRow(2).substr(54, 11), "Produced by");
    EXPECT_EQ(run.textRow(2).substr(0, 16), std::string(13, ' ') + "By ");

    // Expected attribute byte (background x 16 + foreground) of every cell, row by row.
    auto rowAttrs = [](int attribute) {
        // A full row is 80 cells of two digits, 160 characters, so cuts in the checks below must
        // fall on even offsets.
        std::string row;
        for (int i = 0; i < 80; ++i) row += hex(attribute);
        return row;
    };
    const std::vector<std::string> attrs = readAttributeRows(screen);
    EXPECT_EQ(attrs[0], rowAttrs(0x4f));
    // The attribute changes inside this row: 130 characters are 65 cells of 0x1f, and the other 30
    // are 15 cells of 0x14.
    EXPECT_EQ(attrs[1], rowAttrs(0x1f).substr(0, 130) + rowAttrs(0x14).substr(0, 30));
    EXPECT_EQ(attrs[2], rowAttrs(0x14));
    for (int row = 4; row <= 13; ++row) {
        EXPECT_EQ(attrs[static_cast<std::size_t>(row - 1)], rowAttrs(0x1f)) << row;
        EXPECT_EQ(run.textRow(row).substr(0, 8), std::string(8, ' ')) << row;
    }
    for (int row = 14; row <= 19; ++row) EXPECT_EQ(attrs[static_cast<std::size_t>(row - 1)], rowAttrs(0x1e)) << row;
    for (int row = 15; row <= 18; ++row) EXPECT_EQ(run.textRow(row).substr(0, 30), std::string(30, ' ')) << row;
    EXPECT_EQ(attrs[19], rowAttrs(0x14));
    EXPECT_EQ(run.textRow(20).substr(0, 22), std::string(13, ' ') + "Brenvolt:");
    EXPECT_EQ(attrs[20], rowAttrs(0x1f));
    EXPECT_EQ(attrs[21], rowAttrs(0x1f));
    EXPECT_EQ(run.textRow(21).substr(0, 14), std::string(13, ' ') + "Q");
    EXPECT_EQ(run.textRow(22).substr(0, 15), std::string(14, ' ') + "T");
    // Row 23 is where the cursor was left, and it already has the plain 7 on 0 colours.
    EXPECT_EQ(attrs[22], rowAttrs(0x07));

    // The FM chip is reset first: 0 into every register from 0x01 to 0xF5.
    const auto& fm = run.backend.fmWrites();
    // 0xF5 is 245, so there is one write per register, and index 0 holds register 0x01.
    ASSERT_EQ(fm.size(), 245u);
    for (std::size_t i = 0; i < fm.size(); ++i) {
        EXPECT_EQ(fm[i].reg, static_cast<int>(i + 1));
        EXPECT_EQ(fm[i].value, 0);
    }
}

}  // namespace
}  // namespace froze
