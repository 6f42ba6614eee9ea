/*
 * Runs a practice round without an end: one flake falls at a time, left and right move the target,
 * and up and down change the fall speed until a quit key returns to the main menu. The outer loop
 * redraws the scene and gives the flake a column; the inner loop polls music and keys until a
 * landing or a speed key asks for a redraw. Score, flake and target are kept in GameState, which
 * must be reset before the first scene is drawn.
 */
#include "game/play/play_practice.h"

#include <algorithm>
#include <array>
#include <limits>
#include <string_view>

#include "game/music/sequencer.h"
#include "game/play/game_scene.h"
#include "game/play/play_field.h"
#include "game/state/program.h"

namespace froze {

namespace {

constexpr int slowestSpeed = 8;
constexpr int fastestSpeed = 1;
constexpr int practiceHit = 100;
constexpr int practiceMiss = 200;

// Indexed by practiceSpeed - 1: speed 1 is the fastest fall.
constexpr std::array<std::string_view, 8> practicePauses{"p46", "p44", "p42", "p40", "p35", "p30", "p25", "p20"};

// The clamp keeps the index valid for a speed outside 1 to 8: speed 8 reads index 7, "p20", and a
// 0 counts as 1 and reads "p46".
std::string_view practicePause(std::int16_t speed) {
    return practicePauses[static_cast<std::size_t>(std::clamp<int>(speed, fastestSpeed, slowestSpeed) - 1)];
}

// The practice never ends, so its 16-bit score stops at the ends of its range instead of wrapping.
std::int16_t addPoints(std::int16_t score, int points) {
    // The sum is an int, so 32700 + 100 reaches 32800 before the clamp brings it down to 32767.
    return static_cast<std::int16_t>(std::clamp<int>(score + points, std::numeric_limits<std::int16_t>::min(),
                                                     std::numeric_limits<std::int16_t>::max()));
}

void landFlake(Machine& machine, GameState& game) {
    if (flakeCaught(game)) {
        game.score = addPoints(game.score, practiceHit);
        machine.playMusicString(catchSound);
    } else {
        game.score = addPoints(game.score, -practiceMiss);
        machine.playMusicString(missSound);
    }
    // Restarts the fall after a landing; a speed change does not pass through here, so the flake
    // keeps its height.
    game.flakeRow = 1.0f;
}

}  // namespace

Destination playPractice(Program& program) {
    Machine& machine = program.machine;
    GameState& game = program.game;
    machine.seedRandom(machine.secondsSinceMidnight());
    game.score = 0;
    game.targetColumn = 40.0f;
    game.practiceSpeed = slowestSpeed;
    game.flakeRow = 1.0f;
    game.sceneColour = 7.0f;
    for (;;) {
        // A new flake, and also a speed change: the scene is redrawn and the flake, keeping its
        // row, takes a new column.
        drawGameScene(program, true);
        game.flakeColumn = newFlakeColumn(machine);
        placeFlakeAndTarget(machine, game);
        // One key is read per pass, and the flake is stepped only when that key matched none of
        // the branches above it.
        for (bool redraw = false; !redraw;) {
            musicStep(machine, program.song);
            const Key key = machine.readKey();
            if (isLeftArrow(key) || isRightArrow(key)) {
                // Erasing must come before the column changes, because eraseTarget is given the
                // current state and no old position.
                eraseTarget(machine, game);
                game.targetColumn += isLeftArrow(key) ? -5.0f : 5.0f;
                wrapTarget(game);
                placeFlakeAndTarget(machine, game);
            } else if (isQuit(key)) {
                return Destination::EnterMainMenu;
            } else if (key == extendedKey(scan::up)) {
                // A lower number is faster, so up subtracts; at speed 1 the value stays, yet the
                // flake still gets a new column.
                game.practiceSpeed = static_cast<std::int16_t>(std::max(fastestSpeed, game.practiceSpeed - 1));
                redraw = true;
            } else if (key == extendedKey(scan::down)) {
                game.practiceSpeed = static_cast<std::int16_t>(std::min(slowestSpeed, game.practiceSpeed + 1));
                redraw = true;
            } else if (stepFlake(machine, game, practicePause(game.practiceSpeed))) {
                landFlake(machine, game);
                redraw = true;
            }
        }
    }
}

}  // namespace froze
