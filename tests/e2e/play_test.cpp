#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>

#include "screen_checks.h"
#include "screen_player.h"
#include "support/temp_folder.h"

namespace froze::e2e {
namespace {

using testing::cellsOfRow;
using testing::parseDumps;
using testing::runExecutable;
using testing::ScreenDump;

// The win picture as the main menu shows it when it stands in for the title picture.
ScreenDump winPictureUnderTheMenu() {
    const testing::TempFolder folder("win_as_title", {});
    folder.write("froze.bmp", testing::gameFile("win.bmp"));
    const auto result =
        runExecutable(FROZE_EXECUTABLE, {"--headless", "--keys", "1 space text"}, "", folder.directory());
    const std::vector<ScreenDump> dumps = parseDumps(result.out);
    return dumps.empty() ? ScreenDump{} : dumps.front();
}

// Every cell outside the menu's rows 22 to 26, columns 33 to 48, is the same in both screens.
void expectSamePictureOutsideTheMenu(const ScreenDump& shown, const ScreenDump& picture) {
    ASSERT_EQ(picture.lines.size(), 30u);
    int differing = 0;
    std::string first;
    for (int row = 1; row <= 30; ++row) {
        const auto shownCells = cellsOfRow(shown, row);
        const auto pictureCells = cellsOfRow(picture, row);
        for (int column = 1; column <= 80; ++column) {
            if (row >= 22 && row <= 26 && column >= 33 && column <= 48) continue;
            const std::size_t at = static_cast<std::size_t>(column - 1);
            const std::string a = at < shownCells.size() ? shownCells[at] : "";
            const std::string b = at < pictureCells.size() ? pictureCells[at] : "";
            if (a != b && differing++ == 0) first = "row " + std::to_string(row) + " column " + std::to_string(column);
        }
    }
    EXPECT_EQ(differing, 0) << "first at " << first;
}

double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

TEST(Play, BeginnerGameThroughAllEightLevelsEndsWithTheWinPictureAndTheExitScreen) {
    const auto start = std::chrono::steady_clock::now();
    ScreenPlayer player(8);
    player.beginGame(Difficulty::Beginner);
    // Level 1: 15 misses first (the score goes below zero), then 25 catches: exactly the 3000 to defeat,
    // which passes at Beginner. Later levels start with two misses.
    const CatchPlan plan = [](int level, int flake) { return flake >= (level == 1 ? 15 : 2); };
    for (int level = 1; level <= 8; ++level) {
        const LevelRecord record = player.playLevel(plan);
        ASSERT_EQ(record.end, level < 8 ? LevelEnd::NextLevel : LevelEnd::Won) << "level " << level;
        const int flakes = 35 + 5 * level;
        EXPECT_EQ(record.caught, level == 1 ? 25 : flakes - 2);
        EXPECT_EQ(record.score, level == 1 ? 3000 : (flakes - 2) * 150 - 2 * 50);
    }
    expectSamePictureOutsideTheMenu(player.screen(), winPictureUnderTheMenu());
    // 440 flakes at random: every one of the 13 lanes gets some, and slot 1 none.
    EXPECT_EQ(player.flakesPerSlot()[1], 0);
    for (int slot = 2; slot <= 14; ++slot)
        EXPECT_GT(player.flakesPerSlot()[static_cast<std::size_t>(slot)], 10) << "slot " << slot;

    const ScreenDump& afterKey = player.type("x");
    const auto result = player.finish();
    EXPECT_EQ(result.status, 0) << result.err;
    const std::vector<ScreenDump> rest = parseDumps(result.out);
    ASSERT_FALSE(rest.empty()) << result.out;
    expectExitScreen(afterKey, rest.back());
    std::printf("whole game: %d screens read in %.1f s\n", player.screensRead(), secondsSince(start));
}

TEST(Play, MissingEveryFlakeLosesLevel1AndAKeyReturnsToTheMainMenu) {
    ScreenPlayer player(1);
    player.beginGame(Difficulty::Advanced);
    const LevelRecord record = player.playLevel([](int, int) { return false; });
    ASSERT_EQ(record.end, LevelEnd::Lost);
    EXPECT_EQ(record.missed, 40);
    EXPECT_EQ(record.score, -40 * 150);

    player.type("left");  // any key, an extended one too
    const auto result = player.finish();
    EXPECT_EQ(result.status, 0) << result.err;
    const std::vector<ScreenDump> rest = parseDumps(result.out);
    ASSERT_FALSE(rest.empty()) << result.out;
    expectFreshMainMenu(player.screen(), rest.back());
}

TEST(Play, ScoreEqualToTheScoreToDefeatPlaysTheLevelAgainFromZeroAboveBeginner) {
    struct Case {
        Difficulty difficulty;
        int speedSetting;
        int misses;  // of level 1's 40 flakes, spread evenly, that leave exactly the score to defeat
        int score;
    };
    const Case cases[] = {{Difficulty::Intermediate, 5, 10, 30 * 100 - 10 * 100},
                          {Difficulty::Advanced, 3, 5, 35 * 50 - 5 * 150}};
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.difficulty));
        ScreenPlayer player(c.speedSetting);
        player.beginGame(c.difficulty);
        const int every = 40 / c.misses;
        const LevelRecord equal = player.playLevel([&](int, int flake) { return flake % every != 0; });
        EXPECT_EQ(equal.missed, c.misses);
        EXPECT_EQ(equal.score, c.score);
        ASSERT_EQ(equal.end, LevelEnd::SameLevel);  // the briefing of level 1 with the same score to defeat

        const LevelRecord again = player.playLevel([](int, int) { return true; });
        EXPECT_EQ(again.end, LevelEnd::NextLevel);
        EXPECT_EQ(again.caught, 40);
        player.finish();
    }
}

}  // namespace
}  // namespace froze::e2e
