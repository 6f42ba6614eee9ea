/*
 * Runs the briefing before a level and checks its text, the game state it prepares and the moment
 * it seeds the random generator. A steer callback plays the part of the player: it is given the
 * current screen and returns the next key, where an empty key means that nothing was pressed. The
 * tests read the screen from inside that callback, while the briefing is still waiting.
 */
#include <gtest/gtest.h>

#include "game/screens/start_level.h"
#include "support/game_driver.h"

namespace froze {
namespace {

using testing::DrivenProgram;
using testing::PlayView;
using testing::ScreenText;

struct BriefingCase {
    std::int16_t level;
    float difficulty;
    int flakes;
    int scoreToDefeat;
};

// GoogleTest uses this to name the parameters of a failing case in words.
std::ostream& operator<<(std::ostream& out, const BriefingCase& c) {
    return out << "level " << c.level << ", difficulty " << c.difficulty;
}

class Briefing : public ::testing::TestWithParam<BriefingCase> {};

TEST_P(Briefing, ShowsTheLevelAndItsScoreToDefeatScrolledUpOneRow) {
    const BriefingCase& c = GetParam();
    DrivenProgram run;
    run.program.settings.levelNumber = c.level;
    run.program.settings.difficulty = c.difficulty;
    // A score left over from an earlier game, so that the zero expected below proves a reset.
    run.program.game.score = 999;
    std::vector<std::string> rows;
    std::vector<Key> keys{"q", "Q", testing::leftKey, testing::upKey, " ", "\r"};
    run.backend.steer = [&](const ScreenText& text, const PlayView&) -> Key {
        // The rows are copied at the first call, before any key has been handed out.
        if (rows.empty()) {
            for (int row = 1; row <= 30; ++row) rows.push_back(text.row(row));
        }
        Key key = keys.front();
        keys.erase(keys.begin());
        return key;
    };

    EXPECT_EQ(startLevel(run.program), Destination::PlayLevel);
    // An empty list shows that the five keys before Enter did not start the level.
    EXPECT_TRUE(keys.empty());
    ASSERT_EQ(rows.size(), 30u);
    // Pads a text to the full 80 cells: "TundRalia FroZe" at column 33 gets 32 blanks before its
    // 15 cells and 33 after. Cells are counted rather than bytes, because the arrows take several
    // bytes each.
    const auto line = [](int column, const std::string& text) {
        return std::string(static_cast<std::size_t>(column - 1), ' ') + text +
               std::string(static_cast<std::size_t>(81 - column - testing::textCellCount(text)), ' ');
    };
    EXPECT_EQ(rows[0], line(33, "TundRalia FroZe"));
    EXPECT_EQ(rows[1], line(1, ""));
    EXPECT_EQ(rows[2], line(2, "Use \u25c4\u25ba to move target"));
    EXPECT_EQ(rows[3], line(2, "HINT: When the target goes of the screen it"));
    EXPECT_EQ(rows[4], line(2, "shows up at the other end of the screen."));
    EXPECT_EQ(rows[5], line(2, "Use this to your advantage"));
    EXPECT_EQ(rows[7], line(33, "Next Level:  " + std::to_string(c.level) + " "));
    EXPECT_EQ(rows[8], line(33, "Score to Defeat:  " + std::to_string(c.scoreToDefeat) + " "));
    EXPECT_EQ(rows[28], line(2, "<Enter to begin>"));
    EXPECT_EQ(rows[29], line(1, ""));

    const GameState& game = run.program.game;
    EXPECT_EQ(game.flakesLeft, c.flakes);
    EXPECT_EQ(game.scoreToDefeat, c.scoreToDefeat);
    EXPECT_EQ(game.score, 0);
    EXPECT_EQ(game.targetColumn, 40.0f);
    EXPECT_EQ(game.flakeRow, 1.0f);
    EXPECT_EQ(game.sceneColour, 15.0f);
}

// The expected flakes fit 35 + 5 * level, and each flake counts 75, 50 or 25 towards the score for
// difficulty 1, 2 or 3: level 3 at difficulty 2 gives 50 * 50 = 2500.
INSTANTIATE_TEST_SUITE_P(Levels, Briefing,
                         ::testing::Values(BriefingCase{1, 1.0f, 40, 3000}, BriefingCase{8, 3.0f, 75, 1875},
                                           BriefingCase{8, 1.0f, 75, 5625}, BriefingCase{3, 2.0f, 50, 2500},
                                           BriefingCase{5, 3.0f, 60, 1500}));

TEST(StartLevel, SeedsTheGeneratorFromTheClockWhenEnterIsPressed) {
    DrivenProgram run;
    int polls = 0;
    run.backend.steer = [&](const ScreenText&, const PlayView&) -> Key {
        if (++polls < 5) return "";
        run.backend.advance(100.0);
        return "\r";
    };
    startLevel(run.program);
    const std::vector<std::string> seeds = run.traced("seed");
    ASSERT_EQ(seeds.size(), 1u);
    // The clock moves on 100 seconds just before Enter, so a seed taken when the briefing opened
    // would be 43200 and not the 43300 expected.
    EXPECT_NEAR(std::stod(seeds[0]), 12 * 3600.0 + 100.0, 0.1);
}

}  // namespace
}  // namespace froze
