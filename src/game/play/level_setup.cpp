/*
 * Sets up a level in the game state; prepareLevel needs the level number and difficulty already
 * chosen.
 */
#include "game/play/level_setup.h"

#include "common/rounding.h"
#include "game/play/scoring.h"
#include "game/state/program.h"

namespace froze {

void prepareLevel(Program& program) {
    GameState& game = program.game;
    game.flakesLeft = levelFlakeCount(program.settings.levelNumber);
    const auto flakePoints = static_cast<std::int16_t>(game.flakesLeft * hitValue(program.settings.difficulty));
    // Half of all the points on offer, ties to even: 25 points give 12.5 and so 12.
    game.scoreToDefeat = static_cast<std::int16_t>(roundHalfEven(flakePoints / 2.0f));
}

void beginLevel(Program& program) {
    GameState& game = program.game;
    program.machine.seedRandom(program.machine.secondsSinceMidnight());
    game.score = 0;
    game.targetColumn = 40.0f;
    game.flakeRow = 1.0f;
    game.sceneColour = 15.0f;
}

}  // namespace froze
