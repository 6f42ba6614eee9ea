#include "game/play/play_level.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "common/rounding.h"
#include "game/music/sequencer.h"
#include "game/play/game_scene.h"
#include "game/play/play_field.h"
#include "game/play/scoring.h"
#include "game/state/program.h"

namespace froze {

namespace {

// How fast a flake falls: after each step of the flake, one of these pauses, by computer speed
// (rows) and level (columns): faster computers were given longer pauses, later levels shorter
// ones. A pause "pN" rests one N-th of a whole note: 2/N s at the tempo of 120 that the game
// never changes, so "p20" is 0.1 s and "p55" 36 ms.
constexpr std::array<std::array<std::string_view, 8>, 8> stepPauses{{
    {"p20", "p25", "p30", "p35", "p40", "p45", "p50", "p55"},
    {"p20", "p25", "p30", "p35", "p40", "p45", "p50", "p55"},
    {"p19", "p24", "p29", "p33", "p39", "p44", "p49", "p54"},
    {"p18", "p23", "p28", "p32", "p38", "p43", "p48", "p53"},
    {"p17", "p22", "p27", "p31", "p37", "p42", "p47", "p52"},
    {"p16", "p21", "p26", "p30", "p36", "p41", "p46", "p51"},
    {"p15", "p20", "p25", "p29", "p35", "p40", "p45", "p50"},
    {"p14", "p19", "p24", "p28", "p34", "p39", "p44", "p49"},
}};

std::string_view stepPause(float speedSetting, std::int16_t levelNumber) {
    const int speed = std::clamp(roundHalfEven(speedSetting), 1, 8);
    const int level = std::clamp<int>(levelNumber, 1, 8);
    return stepPauses[static_cast<std::size_t>(speed - 1)][static_cast<std::size_t>(level - 1)];
}

enum class LevelOutcome { Next, Same, Lost };

LevelOutcome judgeLevel(const GameState& game, float difficulty) {
    if (game.score < game.scoreToDefeat) return LevelOutcome::Lost;
    if (game.score > game.scoreToDefeat || roundHalfEven(difficulty) == 1) return LevelOutcome::Next;
    return LevelOutcome::Same;
}

// After the last flake: on to the next level, the same level again, or lost. The extra music
// poll sits where each difficulty always had it.
Destination endLevel(Program& program) {
    Machine& machine = program.machine;
    Settings& settings = program.settings;
    const int difficulty = roundHalfEven(settings.difficulty);
    musicStep(machine, program.song);
    if (difficulty == 3) musicStep(machine, program.song);
    switch (judgeLevel(program.game, settings.difficulty)) {
        case LevelOutcome::Lost: return Destination::LoseScreen;
        case LevelOutcome::Next:
            ++settings.levelNumber;
            if (difficulty == 1) musicStep(machine, program.song);
            if (settings.levelNumber > 8) return Destination::WinScreen;
            break;
        case LevelOutcome::Same: break;
    }
    if (difficulty == 2) musicStep(machine, program.song);
    return Destination::StartLevel;
}

void landFlake(Program& program) {
    GameState& game = program.game;
    const float difficulty = program.settings.difficulty;
    if (flakeCaught(game)) {
        game.score = static_cast<std::int16_t>(game.score + hitValue(difficulty));
        program.machine.playMusicString(catchSound);
    } else {
        game.score = static_cast<std::int16_t>(game.score - missValue(difficulty));
        program.machine.playMusicString(missSound);
    }
    --game.flakesLeft;
    musicStep(program.machine, program.song);
}

}  // namespace

Destination playLevel(Program& program) {
    Machine& machine = program.machine;
    GameState& game = program.game;
    const std::string_view pause = stepPause(program.settings.speedSetting, program.settings.levelNumber);
    for (;;) {
        drawGameScene(program, false);
        game.flakeColumn = newFlakeColumn(machine);
        placeFlakeAndTarget(machine, game);
        for (bool landed = false; !landed;) {
            const Key key = machine.readKey();
            musicStep(machine, program.song);
            if (isLeftArrow(key)) {
                eraseTarget(machine, game);
                game.targetColumn -= 5.0f;
                musicStep(machine, program.song);
                wrapTarget(game);
                placeFlakeAndTarget(machine, game);
            } else if (isRightArrow(key)) {
                eraseTarget(machine, game);
                game.targetColumn += 5.0f;
                wrapTarget(game);
                placeFlakeAndTarget(machine, game);
            } else if (isQuit(key)) {
                return Destination::EnterMainMenu;
            } else {
                landed = stepFlake(machine, game, pause);
            }
        }
        landFlake(program);
        if (game.flakesLeft < 1) return endLevel(program);
        game.flakeRow = 1.0f;
    }
}

}  // namespace froze
