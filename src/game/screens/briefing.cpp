/*
 * Works out a level's flake count and score to defeat, shows them in a briefing, waits for Enter,
 * then resets the play state and moves on to the level. The score to defeat has to be stored
 * before the briefing is drawn, since the briefing reads it from the game state.
 */
#include "game/screens/briefing.h"

#include "common/rounding.h"
#include "game/play/scoring.h"
#include "game/state/program.h"

namespace froze {

namespace {

void showBriefing(Machine& machine, const Program& program) {
    machine.setScreenMode(12);
    machine.clearScreen();
    machine.setTextColour(15);
    machine.moveCursor(2, 33);
    machine.printText("TundRalia FroZe", true);
    machine.moveCursor(4, 2);
    machine.printText("Use ", false);
    machine.printText("\x11\x10", false);
    machine.printText(" to move target", true);
    machine.moveCursor(5, 2);
    machine.printText("HINT: When the target goes of the screen it", true);
    machine.moveCursor(6, 2);
    machine.printText("shows up at the other end of the screen.", true);
    machine.moveCursor(7, 2);
    machine.printText("Use this to your advantage", true);
    machine.moveCursor(9, 33);
    machine.printText("Next Level: ", false);
    machine.printNumber(program.settings.levelNumber);
    machine.moveCursor(10, 33);
    machine.printText("Score to Defeat: ", false);
    machine.printNumber(program.game.scoreToDefeat);
    // The line end on the bottom row scrolls the whole briefing up by one row.
    machine.moveCursor(30, 2);
    machine.printText("<Enter to begin>", true);
}

}  // namespace

Destination startLevel(Program& program) {
    Machine& machine = program.machine;
    GameState& game = program.game;
    game.flakesLeft = levelFlakeCount(program.settings.levelNumber);
    // The score to defeat is half of what catching all the flakes would earn: level 1 at
    // difficulty 1 has 40 flakes at 150 points, 6000 in total, so 3000 is needed.
    const auto flakePoints = static_cast<std::int16_t>(game.flakesLeft * hitValue(program.settings.difficulty));
    game.scoreToDefeat = static_cast<std::int16_t>(roundHalfEven(flakePoints / 2.0f));
    showBriefing(machine, program);
    // Polls until Enter; any other key is read and dropped.
    while (machine.readKey() != "\r") {
    }
    // Seeding after the wait makes the second at which the player presses Enter decide the random
    // sequence.
    machine.seedRandom(machine.secondsSinceMidnight());
    game.score = 0;
    game.targetColumn = 40.0f;
    game.flakeRow = 1.0f;
    game.sceneColour = 15.0f;
    return Destination::PlayLevel;
}

}  // namespace froze
