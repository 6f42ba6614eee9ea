/*
 * Moves and draws the flake and the target as text characters. Positions are real-valued rows and
 * columns, but a catch is judged by comparing slots, so placeFlakeAndTarget has to run after a
 * column changes. Erasing is drawing again in colour 0 at the stored position, so it must come
 * before that position is altered.
 */
#include "game/play/play_field.h"

#include <cmath>

#include "common/rounding.h"
#include "machine/machine.h"

namespace froze {

namespace {

constexpr std::string_view flakeGlyph = "\x0f";
// Six blocks wide: at the rightmost target column, 75, they end exactly on column 80.
constexpr std::string_view targetGlyphs = "\xdb\xdb\xdb\xdb\xdb\xdb";
constexpr int flakeColour = 15;
constexpr int targetColour = 2;
constexpr int targetRow = 27;
constexpr int lastFlakeRow = 25;  // a flake that steps past it has landed

void printFlake(Machine& machine, const GameState& game) {
    machine.moveCursor(roundHalfEven(game.flakeRow), roundHalfEven(game.flakeColumn));
    machine.printText(flakeGlyph, true);
}

void drawTarget(Machine& machine, const GameState& game, int colour) {
    machine.setTextColour(colour);
    machine.moveCursor(targetRow, roundHalfEven(game.targetColumn));
    machine.printText(targetGlyphs, true);
}

}  // namespace

std::int16_t slotOf(float column, std::int16_t previous) {
    std::int16_t slot = previous;
    for (std::int16_t k = 1; k <= 14; ++k)
        if (column >= 5.0f * k && column <= 5.0f * k + 4.0f) slot = k;
    return slot;
}

float newFlakeColumn(Machine& machine) { return std::floor(machine.randomUnit() * 65.0f) + 10.0f; }

void placeFlakeAndTarget(Machine& machine, GameState& game) {
    game.flakeSlot = slotOf(game.flakeColumn, game.flakeSlot);
    // Slot 8 gives 42.5, printed in column 42; slot 9 gives 47.5, printed in column 48 (half to
    // even). The centre lies in the same slot, so calling this again for each target move leaves
    // the flake where it is.
    game.flakeColumn = 5.0f * game.flakeSlot + 2.5f;
    game.targetSlot = slotOf(game.targetColumn, game.targetSlot);
    drawTarget(machine, game, targetColour);
}

void eraseTarget(Machine& machine, const GameState& game) { drawTarget(machine, game, 0); }

void wrapTarget(GameState& game) {
    // A step left from 5 gives 0, which becomes 75; the next test is strict, so it does not send
    // the target straight back to 5.
    if (game.targetColumn < 5.0f) game.targetColumn = 75.0f;
    if (game.targetColumn > 75.0f) game.targetColumn = 5.0f;
}

// Stepping from row 25 to 26 lands the flake: it is erased, not redrawn, and no pause is played.
// The row stays at 26 until the caller resets it for the next flake.
bool stepFlake(Machine& machine, GameState& game, std::string_view pause) {
    machine.setTextColour(0);
    printFlake(machine, game);
    machine.setTextColour(flakeColour);
    game.flakeRow += 1.0f;
    if (game.flakeRow > static_cast<float>(lastFlakeRow)) return true;
    printFlake(machine, game);
    machine.playMusicString(pause);
    return false;
}

}  // namespace froze
