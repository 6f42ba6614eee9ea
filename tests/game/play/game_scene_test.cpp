/*
 * Draws the game scene into a driven program and reads back pixels, text and attributes. The
 * second argument of drawGameScene chooses between the game (false) and the practice (true), which
 * differ in their status lines but share the cloud colour kept in the game state. Each redraw
 * moves that colour on by one step.
 */
#include <gtest/gtest.h>

#include "game/play/game_scene.h"
#include "support/game_driver.h"

namespace froze {
namespace {

using testing::DrivenProgram;
using testing::ScreenText;

// A pixel inside the first cloud, away from every text cell that the scene writes.
int cloudColour(const Machine& machine) { return machine.screen().pixel(200, 60); }

TEST(GameScene, CloudsStepThroughLightGreyDarkGreyWhite) {
    DrivenProgram run;
    std::vector<int> colours;
    for (int redraw = 0; redraw < 4; ++redraw) {
        drawGameScene(run.program, false);
        colours.push_back(cloudColour(run.machine));
    }
    EXPECT_EQ(colours, (std::vector<int>{7, 8, 15, 7}));
    // The band is one filled shape: every fill point of the table is painted.
    for (auto [x, y] : {std::pair{140, 55}, {170, 75}, {340, 30}, {430, 35}, {480, 20}, {570, 30}})
        EXPECT_EQ(run.machine.screen().pixel(x, y), 7) << x << "," << y;

    // The state holds the colour painted last, and a redraw steps before it paints: 7 leads to 8,
    // in the practice as in the game.
    run.program.game.sceneColour = 7.0f;
    drawGameScene(run.program, true);
    EXPECT_EQ(cloudColour(run.machine), 8);
}

TEST(GameScene, TitleAndStatusLinesOfTheGameAndThePractice) {
    DrivenProgram run;
    run.program.settings.levelNumber = 3;
    run.program.game.score = -50;
    run.program.game.flakesLeft = 47;
    drawGameScene(run.program, false);
    ScreenText game(run.machine.screen());
    std::vector<std::string> attributes = readAttributeRows(run.machine.screen());
    EXPECT_EQ(game.at(1, 1, 46), std::string(30, ' ') + "TundRalia FroZe ");
    // Each cell takes two hex digits, so offset 60 is column 31 and 32 digits cover the 16 cells
    // of the title. The R and the Z are in 15, the other letters in 4, and blank cells read as 0.
    EXPECT_EQ(attributes[0].substr(60, 32), "040404040f04040404000404040f0400");
    EXPECT_EQ(game.at(2, 1, 10), "Level:  3 ");
    // The minus sign takes the place that a positive number leaves blank, as in "Score% 32767"
    // below.
    EXPECT_EQ(game.at(3, 1, 10), "Score%-50 ");
    EXPECT_EQ(game.at(4, 1, 17), "Flakes left:  47 ");
    EXPECT_EQ(game.at(5, 1, 6), "(Q)uit");
    EXPECT_EQ(attributes[3].substr(0, 8), "04040404");
    EXPECT_EQ(run.machine.screen().cursorRow(), 6);
    EXPECT_EQ(run.machine.screen().foreground(), 4);

    run.program.game.score = 32767;
    run.program.game.practiceSpeed = 5;
    drawGameScene(run.program, true);
    ScreenText practice(run.machine.screen());
    EXPECT_EQ(practice.at(1, 1, 46), std::string(30, ' ') + "TundRlia FroZe  ");
    EXPECT_EQ(practice.at(2, 1, 13), "Score% 32767 ");
    EXPECT_EQ(practice.at(3, 1, 6), "(Q)uit");
    EXPECT_EQ(practice.at(4, 1, 11), "\u2191 Speed Up!");
    EXPECT_EQ(practice.at(5, 1, 12), "\u2193 Slow Down!");
    EXPECT_EQ(practice.at(6, 1, 10), "Speed:  5 ");
    EXPECT_EQ(run.machine.screen().cursorRow(), 7);
}

}  // namespace
}  // namespace froze
