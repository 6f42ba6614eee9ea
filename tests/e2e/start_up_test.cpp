/*
 * Runs the program from its launch with fixed key scripts and checks the screens it prints before
 * a game begins. Each `text` token yields a dump of characters and each `attrs` token one of
 * colours, and the tests pick dumps by their position in the output. Adding a token to a script
 * therefore shifts the indexes after it.
 */
#include <gtest/gtest.h>

#include "screen_checks.h"
#include "support/run_froze.h"

namespace froze::e2e {
namespace {

using testing::cellsAt;
using testing::parseDumps;
using testing::runFroze;
using testing::ScreenDump;

// Leaves row 14 unchecked, since that row is blank at first and later holds the rebuke; the caller
// checks it.
void expectSpeedQuestion(const ScreenDump& text) {
    EXPECT_EQ(text.mode, 12);
    EXPECT_EQ(cellsAt(text, 2, 33, 15), "TunRalia FroZe ");
    EXPECT_EQ(cellsAt(text, 3, 1, 25), "Enter your Computer Speed");
    const char* const choices[] = {"1)Super Suck", "2)33mhz",  "3)66mhz",  "4)75mhz",    "5)100mhz",
                                   "6)133mhz",     "7)166mhz", "8)200mhz", "9)Any CRAY", "0)Quit"};
    for (int row = 4; row <= 13; ++row) {
        const std::string choice = choices[row - 4];
        // The full 80 cells are compared, so leftovers to the right of a choice would fail.
        EXPECT_EQ(cellsAt(text, row, 1, 80), choice + std::string(80 - choice.size(), ' '));
    }
    EXPECT_EQ(cellsAt(text, 18, 10, 44), "Isn't this a dated selection? Just pick one.");
}

void expectSplash(const ScreenDump& text) {
    EXPECT_EQ(text.mode, 13);
    EXPECT_EQ(text.columns, 40);
    EXPECT_EQ(text.rows, 25);
    EXPECT_EQ(cellsAt(text, 8, 14, 8), "Brenvolt");
    EXPECT_EQ(cellsAt(text, 9, 19, 11), "Presents...");
}

TEST(StartUp, SpeedQuestionThenSplashUntilSpaceThenMainMenuOverTheTitlePicture) {
    const auto result =
        runFroze({"--headless", "--keys",
                  "text attrs 9 text attrs x enter left 9 text 5 text enter esc 1 right text space text attrs"});
    EXPECT_EQ(result.status, 0) << result.err;
    const std::vector<ScreenDump> dumps = parseDumps(result.out);
    // The script's `text` and `attrs` tokens account for nine dumps, and the end of the script
    // adds two.
    ASSERT_EQ(dumps.size(), 11u) << result.out;

    const ScreenDump& question = dumps[0];
    expectSpeedQuestion(question);
    EXPECT_EQ(cellsAt(question, 14, 1, 80), std::string(80, ' '));
    // Each cell takes two hex digits, so 15 cells give 30. The "R" and the "Z" are 01 amid letters
    // of 0f, and the blanks are 00.
    EXPECT_EQ(cellsAt(dumps[1], 2, 33, 15), "0f0f0f010f0f0f0f000f0f0f010f00");
    EXPECT_EQ(cellsAt(dumps[1], 3, 1, 25), attrsOf("Enter your Computer Speed", "0f"));
    EXPECT_EQ(cellsAt(dumps[1], 4, 1, 12), attrsOf("1)Super Suck", "02"));

    const ScreenDump& rebuked = dumps[2];
    expectSpeedQuestion(rebuked);
    // Three blanks, 22 characters and 55 blanks fill the row of 80.
    EXPECT_EQ(cellsAt(rebuked, 14, 1, 80), "   Yeah right you liar!!!" + std::string(55, ' '));
    EXPECT_EQ(cellsAt(dumps[3], 14, 4, 22), attrsOf("Yeah right you liar!!!", "02"));
    // Letters, Enter, arrows and a second "9" change nothing: the question stays, rebuke included.
    EXPECT_EQ(dumps[4].lines, rebuked.lines);

    expectSplash(dumps[5]);
    expectSplash(dumps[6]);  // only the space bar ends it

    expectFreshMainMenu(dumps[7], dumps[8]);
    EXPECT_EQ(dumps[9].lines, dumps[7].lines);  // the end of the script prints the last screen
}

TEST(StartUp, ZeroOnTheSpeedQuestionGoesStraightToTheExitScreen) {
    const auto result = runFroze({"--headless", "--keys", "0"});
    EXPECT_EQ(result.status, 0) << result.err;
    const std::vector<ScreenDump> dumps = parseDumps(result.out);
    // The script asks for no dump, so both come from the end of the run.
    ASSERT_EQ(dumps.size(), 2u) << result.out;
    expectExitScreen(dumps[0], dumps[1]);
}

}  // namespace
}  // namespace froze::e2e
