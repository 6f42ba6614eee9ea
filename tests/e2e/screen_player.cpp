/*
 * Plays the headless game through a pipe, one key at a time, and checks each screen against a
 * model of what it should show. type() sends a key and stores the screen that comes back; the
 * model (level, score, flakes left, flake and target position) is advanced beside it and compared
 * by the expect functions. Call beginGame() first, then playLevel() for each level, then finish().
 * playLevel() passes through startLevel(), playFlake() and finishLevel(), which leaves the next
 * briefing on screen for the following call. The first mismatch sets failed_, after which play
 * stops and the level ends as Unexpected.
 */
#include "screen_player.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "support/screen_cells.h"

namespace froze::e2e {

using testing::cellsAt;
using testing::parseDumps;

namespace {

constexpr int lastLevel = 8;
// From its start at row 1 a flake takes 24 steps to row 25, and one more key lands it.
constexpr int flakeTopRow = 2;
constexpr int flakeBottomRow = 25;
constexpr int targetRow = 27;
constexpr double landingSoundSeconds = 2.0 / 32;  // "l32": a 32nd of a two-second whole note
// Two printed times can each be off by 0.00005, so their difference by 0.0001; the rest is room
// for floating-point error.
constexpr double timeTolerance = 0.00011;         // dumps print program time to 4 decimals

// Keys that are neither an arrow left or right nor "q": each lets the flake take one step.
const char* const fallKeys[] = {"x", "down", "up", "enter", "space", "a", "esc", "f1", "home", "7"};

// The pause after a step, as the n of "pN", by speed setting (rows 1 to 8) and level.
constexpr int pauseNumber[8][8] = {
    {20, 25, 30, 35, 40, 45, 50, 55}, {20, 25, 30, 35, 40, 45, 50, 55}, {19, 24, 29, 33, 39, 44, 49, 54},
    {18, 23, 28, 32, 38, 43, 48, 53}, {17, 22, 27, 31, 37, 42, 47, 52}, {16, 21, 26, 30, 36, 41, 46, 51},
    {15, 20, 25, 29, 35, 40, 45, 50}, {14, 19, 24, 28, 34, 39, 44, 49},
};

// The columns that the 13 lanes draw their flakes in, slots 2 to 14.
constexpr int laneColumns[] = {12, 18, 22, 28, 32, 38, 42, 48, 52, 58, 62, 68, 72};

int flakeCount(int level) { return 35 + 5 * level; }

int hitValue(Difficulty difficulty) {
    return difficulty == Difficulty::Beginner ? 150 : difficulty == Difficulty::Intermediate ? 100 : 50;
}

int missValue(Difficulty difficulty) {
    return difficulty == Difficulty::Beginner ? 50 : difficulty == Difficulty::Intermediate ? 100 : 150;
}

// Half of what catching every flake would score: level 1 at Beginner gives 40 * 150 / 2 = 3000.
// The hit values are even, so the division is exact.
int scoreToDefeat(int level, Difficulty difficulty) { return flakeCount(level) * hitValue(difficulty) / 2; }

// A number as the game prints it: a sign place (blank or minus), the digits, a blank.
std::string printed(int number) {
    // The sign has its own place, so the digits come from the absolute value: -50 gives "-50 " and
    // 50 gives " 50 ".
    std::string text(1, number < 0 ? '-' : ' ');
    text += std::to_string(std::abs(number));
    text += ' ';
    return text;
}

// The columns (from 1) of the cells of a `text` row that show `glyph`.
std::vector<int> columnsShowing(const std::string& line, const std::string& glyph) {
    std::vector<int> columns;
    // The glyphs looked for take several bytes each, so columns are counted in cells and not in
    // bytes. The result is in ascending order, which expectTargetAt() relies on.
    const std::vector<std::string> cells = testing::textCells(line);
    for (std::size_t c = 0; c < cells.size(); ++c)
        if (cells[c] == glyph) columns.push_back(static_cast<int>(c) + 1);
    return columns;
}

bool isLaneColumn(int column) {
    for (const int lane : laneColumns)
        if (lane == column) return true;
    return false;
}

}  // namespace

ScreenPlayer::ScreenPlayer(int speedSetting, const std::vector<std::string>& extraArguments,
                           const std::string& workingDirectory)
    : program_(
          FROZE_EXECUTABLE,
          [&] {
              // "@-" makes the game read its key script from standard input, which lets type()
              // choose each key after seeing the last screen.
              std::vector<std::string> arguments{"--headless", "--keys", "@-"};
              arguments.insert(arguments.end(), extraArguments.begin(), extraArguments.end());
              return arguments;
          }(),
          workingDirectory),
      speedSetting_(speedSetting) {}

// Each key is followed by a text command, so exactly one dump answers it and the two programs stay
// in step. The returned reference is to screen_, which the next call overwrites; if no single dump
// came, it still holds the previous screen. This does not look at failed_, so callers must.
const ScreenDump& ScreenPlayer::type(const std::string& token) {
    keysTyped_.push_back(token);
    program_.write(token + "\ntext\n");
    const std::vector<ScreenDump> dumps = parseDumps(program_.readDump());
    ++screensRead_;
    if (expect(dumps.size() == 1, "no screen came after the key " + token)) screen_ = dumps.front();
    return screen_;
}

testing::RunResult ScreenPlayer::finish() { return program_.finish(); }

bool ScreenPlayer::expect(bool ok, const std::string& what) {
    // Only the first failure is reported, since later ones would follow from it; the caller still
    // gets the true result of its own check.
    if (ok || failed_) return ok;
    failed_ = true;
    std::string lastKeys;
    // The last six keys: of ten typed, those from index 4. With six or fewer it starts at 0, as
    // the unsigned subtraction would wrap.
    for (std::size_t i = keysTyped_.size() > 6 ? keysTyped_.size() - 6 : 0; i < keysTyped_.size(); ++i)
        lastKeys += " " + keysTyped_[i];
    std::string shown;
    for (const std::string& line : screen_.lines) shown += line + "\n";
    ADD_FAILURE() << "level " << level_ << ", score " << score_ << ", flakes left " << flakesLeft_ << ", flake row "
                  << flakeRow_ << ", target column " << targetColumn_ << " (slot " << targetSlot_ << "): " << what
                  << "\nlast keys:" << lastKeys << "\nscreen (mode " << screen_.mode << ", t=" << screen_.time << "):\n"
                  << shown;
    return false;
}

bool ScreenPlayer::expectText(int row, int column, const std::string& text) {
    // As many cells are read as the text has, including the blank that printed() puts last, so a
    // digit left over from a longer number is noticed.
    const std::string shown = cellsAt(screen_, row, column, testing::textCellCount(text));
    return expect(shown == text, "row " + std::to_string(row) + " column " + std::to_string(column) + " shows \"" +
                                     shown + "\", not \"" + text + "\"");
}

bool ScreenPlayer::expectBriefing() {
    return expect(screen_.mode == 12, "the briefing is not in mode 12") && expectText(1, 33, "TundRalia FroZe") &&
           expectText(8, 33, "Next Level: " + printed(level_)) &&
           expectText(9, 33, "Score to Defeat: " + printed(scoreToDefeat(level_, difficulty_))) &&
           expectText(29, 2, "<Enter to begin>");
}

std::vector<std::pair<int, int>> ScreenPlayer::flakesOnScreen() const {
    std::vector<std::pair<int, int>> flakes;
    // Rows count from 1 and lines from 0. The second bound covers a dump with fewer lines, such as
    // the empty screen before the first key.
    for (int row = flakeTopRow; row <= flakeBottomRow && row <= static_cast<int>(screen_.lines.size()); ++row)
        for (const int column : columnsShowing(screen_.lines[static_cast<std::size_t>(row - 1)], "☼"))
            flakes.emplace_back(row, column);
    return flakes;
}

bool ScreenPlayer::expectTargetAt(int column) {
    std::vector<int> blocks;
    if (static_cast<int>(screen_.lines.size()) >= targetRow) blocks = columnsShowing(screen_.lines[targetRow - 1], "█");
    // The columns are distinct and ascending, so six of them spanning column to column + 5 can
    // have no gap. At column 75 they end at 80, the screen's edge.
    const bool whole = blocks.size() == 6 && blocks.front() == column && blocks.back() == column + 5;
    return expect(whole, "the target is not the six cells from column " + std::to_string(column) + " of row 27");
}

bool ScreenPlayer::expectFlakeAt(int row, int column) {
    const auto flakes = flakesOnScreen();
    const bool there = flakes.size() == 1 && flakes.front() == std::pair{row, column};
    return expect(there,
                  "the flake is not (alone) at row " + std::to_string(row) + " column " + std::to_string(column));
}

bool ScreenPlayer::expectTimePassed(double since, double seconds, const std::string& what) {
    const double passed = screen_.time - since;
    return expect(std::fabs(passed - seconds) <= timeTolerance,
                  what + " took " + std::to_string(passed) + " s of program time, not " + std::to_string(seconds));
}

bool ScreenPlayer::expectFlakeStart() {
    // The target is expected where the last flake left it: only startLevel() puts it back in the
    // middle.
    return expect(screen_.mode == 12, "the scene is not in mode 12") && expectText(1, 31, "TundRalia FroZe") &&
           expectText(2, 1, "Level: " + printed(level_)) && expectText(3, 1, "Score%" + printed(score_)) &&
           expectText(4, 1, "Flakes left: " + printed(flakesLeft_)) && expectText(5, 1, "(Q)uit") &&
           expect(flakesOnScreen().empty(), "a flake shows before its first step") && expectTargetAt(targetColumn_);
}

void ScreenPlayer::beginGame(Difficulty difficulty) {
    difficulty_ = difficulty;
    level_ = 1;
    type(std::to_string(speedSetting_));
    type("space");
    type("enter");
    // A difficulty of value n takes n - 1 presses, so value 1 is chosen with none.
    for (int down = 1; down < static_cast<int>(difficulty); ++down) type("down");
    type("enter");
    expectBriefing();
}

void ScreenPlayer::startLevel() {
    if (failed_ || !expectBriefing()) return;
    flakesLeft_ = flakeCount(level_);
    score_ = 0;
    // Slots are column / 5, so the starting column 40 is slot 8. Row 1 stands for a flake that has
    // not yet taken a step.
    targetColumn_ = 40;
    targetSlot_ = 8;
    flakeRow_ = 1;
    for (const char* ignored : {"q", "left", "x"}) {  // only Enter leaves the briefing
        type(ignored);
        if (!expectBriefing()) return;
    }
    type("enter");
    expectFlakeStart();
}

// The n of "pN" divides a two-second whole note: setting 1 at level 1 has 20, so 0.1 s. Both
// setting and level must be from 1 to 8.
double ScreenPlayer::pause() const { return 2.0 / pauseNumber[speedSetting_ - 1][level_ - 1]; }

void ScreenPlayer::fall() {
    // Taken before type(), which replaces screen_ and its time.
    const double before = screen_.time;
    type(fallKeys[fallKeys_++ % std::size(fallKeys)]);
    ++flakeRow_;
    if (flakeRow_ == flakeTopRow) {
        const auto flakes = flakesOnScreen();
        if (!expect(flakes.size() == 1 && flakes.front().first == flakeTopRow,
                    "the flake's first step is not one flake in row 2"))
            return;
        // The game picks the lane, so the column can only be learnt from the first step; every
        // later step must keep to it.
        flakeColumn_ = flakes.front().second;
        if (!expect(isLaneColumn(flakeColumn_), "the flake is not in a lane's column")) return;
        // Dividing by 5 turns a lane's column into its slot: 12 gives 2, 18 gives 3 and 72 gives
        // 14.
        ++flakesPerSlot_[static_cast<std::size_t>(flakeColumn_ / 5)];
        if (!expectText(1, flakeColumn_, " ")) return;  // its first step blanks the cell in row 1
    } else if (!expectFlakeAt(flakeRow_, flakeColumn_) || !expectText(flakeRow_ - 1, flakeColumn_, " ")) {
        return;
    }
    expectTargetAt(targetColumn_) && expectTimePassed(before, pause(), "a step of the flake");
}

// Needs a flake already on screen, because it checks that the flake stays where it is and that no
// program time passes.
void ScreenPlayer::moveTarget(const std::string& arrow) {
    if (failed_) return;
    const double before = screen_.time;
    type(arrow);
    targetColumn_ += arrow == "left" ? -5 : 5;
    // The target wraps round: left from 5 gives 0 and so 75, right from 75 gives 80 and so 5.
    if (targetColumn_ < 5) targetColumn_ = 75;
    if (targetColumn_ > 75) targetColumn_ = 5;
    // Column 75 has no slot of its own, so the slot of the previous position stays: 14 when coming
    // from 70, 1 when coming from 5.
    if (targetColumn_ <= 74) targetSlot_ = targetColumn_ / 5;
    expectTargetAt(targetColumn_) && expectFlakeAt(flakeRow_, flakeColumn_) &&
        expectTimePassed(before, 0, "a move of the target");
}

void ScreenPlayer::moveTargetTo(int column) {
    const int positions = 15;
    // Steps to the right round the 15 positions 5, 10 to 75; adding positions makes a negative
    // remainder positive. From 40 to 10 is -6, so 9 to the right; that is more than 7, and the
    // second loop goes 6 to the left instead.
    const int right = (((column - targetColumn_) / 5) % positions + positions) % positions;
    for (int step = 0; step < right && right <= positions / 2; ++step) moveTarget("right");
    for (int step = 0; step < positions - right && right > positions / 2; ++step) moveTarget("left");
}

bool ScreenPlayer::playFlake(bool catchIt) {
    if (failed_) return false;
    // The first step reveals the lane, and only then can the target be placed. Moving it does not
    // advance the flake, so there is time for any distance.
    fall();
    if (failed_) return false;
    const int flakeSlot = flakeColumn_ / 5;
    // The last slot is reached two ways: column 70, or 75 by a right move from 70, which keeps slot 14;
    // a left move from 5 to 75 keeps slot 1 and misses it.
    const bool byTheEdge = flakeSlot == 14 && slot14Flakes_++ % 2 == 1;
    // Column 5 * slot puts the six cells under the lane: slot 2 covers 10 to 15 and its flake
    // falls in 12. For a miss the target stands one slot to the left, 5 to 10. Every second flake
    // of slot 14 takes the way over the edge.
    if (catchIt) {
        moveTargetTo(byTheEdge ? 70 : 5 * flakeSlot);
        if (byTheEdge) moveTarget("right");
    } else {
        moveTargetTo(byTheEdge ? 5 : 5 * (flakeSlot - 1));
        if (byTheEdge) moveTarget("left");
    }
    // The slot decides and not the cells covered: at column 75 the target is not under lane 72,
    // yet catches it if it came from 70.
    const bool caught = targetSlot_ == flakeSlot;
    expect(caught == catchIt, "the player did not place the target as planned");
    while (!failed_ && flakeRow_ < flakeBottomRow) fall();
    if (failed_) return false;

    const double before = screen_.time;
    type(fallKeys[fallKeys_++ % std::size(fallKeys)]);
    score_ += caught ? hitValue(difficulty_) : -missValue(difficulty_);
    --flakesLeft_;
    flakeRow_ = 1;
    // After the last flake the level's end is on screen, not a new flake; finishLevel() checks
    // that one.
    if (expectTimePassed(before, landingSoundSeconds, "the landing") && flakesLeft_ > 0) expectFlakeStart();
    return caught;
}

LevelEnd ScreenPlayer::finishLevel() {
    const int toDefeat = scoreToDefeat(level_, difficulty_);
    LevelEnd end = LevelEnd::Lost;
    // An equal score passes only at Beginner. At Intermediate, level 1 needs 2000, and 30 catches
    // with 10 misses give 3000 - 1000, so the level is played again.
    if (score_ > toDefeat || (score_ == toDefeat && difficulty_ == Difficulty::Beginner))
        end = LevelEnd::NextLevel;
    else if (score_ == toDefeat)
        end = LevelEnd::SameLevel;
    // level_ goes up only when the level is passed, and before the briefing is checked, since that
    // names the new level. After level 8 it is left at 9, so no further level can be played.
    if (end == LevelEnd::NextLevel && ++level_ > lastLevel) end = LevelEnd::Won;

    switch (end) {
        case LevelEnd::NextLevel:
        case LevelEnd::SameLevel: expectBriefing(); break;
        case LevelEnd::Lost:
            expect(screen_.mode == 12, "the lose screen is not in mode 12") && expectText(15, 30, "YOU LOSE!!!!!!!!!");
            break;
        case LevelEnd::Won:
            // Only the mode and the absence of a briefing are checked here; comparing the picture
            // is left to the caller.
            expect(screen_.mode == 12, "the win screen is not in mode 12") &&
                expect(cellsAt(screen_, 8, 33, 11) != "Next Level:", "a briefing follows the last level");
            break;
        case LevelEnd::Unexpected: break;
    }
    return failed_ ? LevelEnd::Unexpected : end;
}

LevelRecord ScreenPlayer::playLevel(const CatchPlan& plan) {
    LevelRecord record;
    // Kept apart from level_, which finishLevel() may raise.
    record.level = level_;
    startLevel();
    for (int flake = 0; flake < flakeCount(record.level) && !failed_; ++flake) {
        // A flake broken off by a failure also returns false and counts as missed, so look at end
        // before trusting the counts. The plan gets flake numbers from 0.
        if (playFlake(plan(record.level, flake)))
            ++record.caught;
        else
            ++record.missed;
    }
    record.score = score_;
    record.end = failed_ ? LevelEnd::Unexpected : finishLevel();
    return record;
}

}  // namespace froze::e2e
