#pragma once
#include <array>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "support/run_froze.h"

namespace froze::e2e {

using testing::ScreenDump;

enum class Difficulty { Beginner = 1, Intermediate = 2, Advanced = 3 };

// What the screen after a level's last flake is expected to be, and was.
enum class LevelEnd { NextLevel, SameLevel, Lost, Won, Unexpected };

// Whether the player catches flake `flake` (counting from 0) of level `level`.
using CatchPlan = std::function<bool(int level, int flake)>;

struct LevelRecord {
    int level = 0;
    int caught = 0;
    int missed = 0;
    int score = 0;
    LevelEnd end = LevelEnd::Unexpected;
};

// Plays the game through `--keys @-` the way a person at the screen would: reads every screen as
// `text`, finds the flake and the target, moves the target, lets the flake fall, and keeps its own
// count of level, score, flakes and target slot, which it checks against what the screen shows
// at every step (positions, status lines, briefings, level ends, program time per step).
// A mismatch is reported as a test failure, after which the playing calls do nothing.
class ScreenPlayer {
public:
    ScreenPlayer(int speedSetting, const std::vector<std::string>& extraArguments = {},
                 const std::string& workingDirectory = FROZE_GAME_DIR);

    // Answers the speed question, passes the splash, chooses Begin Game and `difficulty`:
    // the briefing of level 1 is on the screen.
    void beginGame(Difficulty difficulty);
    // From the briefing of a level: plays all of its flakes by `plan` and checks the screen that follows.
    LevelRecord playLevel(const CatchPlan& plan);
    // From the briefing of a level: keys other than Enter (ignored there), Enter, then the first flake's scene.
    void startLevel();
    // From the scene at a flake's start: plays the flake until it lands. Returns whether it was caught.
    bool playFlake(bool catchIt);

    // Types one key token and reads the screen at the next keyboard read.
    const ScreenDump& type(const std::string& token);
    const ScreenDump& screen() const { return screen_; }
    const std::vector<std::string>& keysTyped() const { return keysTyped_; }
    int screensRead() const { return screensRead_; }
    // How many flakes fell in each slot (index 1 to 14) so far.
    const std::array<int, 15>& flakesPerSlot() const { return flakesPerSlot_; }
    bool failed() const { return failed_; }
    // Closes the key script and collects the end of the run.
    testing::RunResult finish();

private:
    bool expect(bool ok, const std::string& what);
    bool expectText(int row, int column, const std::string& text);
    bool expectBriefing();
    bool expectFlakeStart();
    bool expectTargetAt(int column);
    bool expectFlakeAt(int row, int column);
    bool expectTimePassed(double since, double seconds, const std::string& what);
    std::vector<std::pair<int, int>> flakesOnScreen() const;
    void moveTarget(const std::string& arrow);
    void moveTargetTo(int column);
    void fall();
    LevelEnd finishLevel();
    double pause() const;

    testing::RunningProgram program_;
    ScreenDump screen_;
    std::vector<std::string> keysTyped_;
    int screensRead_ = 0;
    bool failed_ = false;
    int fallKeys_ = 0;
    int slot14Flakes_ = 0;
    std::array<int, 15> flakesPerSlot_{};

    // The player's own count of the game.
    int speedSetting_;
    Difficulty difficulty_ = Difficulty::Beginner;
    int level_ = 1;
    int score_ = 0;
    int flakesLeft_ = 0;
    int targetColumn_ = 40;
    int targetSlot_ = 8;
    int flakeRow_ = 1;
    int flakeColumn_ = 0;
};

}  // namespace froze::e2e
