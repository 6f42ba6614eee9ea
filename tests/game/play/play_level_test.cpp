/*
 * Plays levels through a driven program and checks the destinations, scores, screen text, sounds
 * and music polls that come out. Each test installs a `steer` callback in the backend; it receives
 * the screen text and a view of the flake and target, and the key it returns drives the game's
 * next move. An empty key lets the flake step, while a left or right arrow moves the target and
 * leaves the flake where it is. One flake row can therefore be seen on several reads, so callbacks
 * that count flakes remember the last row. Some tests run startLevel before playLevel; others
 * enter playLevel directly, one of them with the game state filled in by hand.
 */
#include <gtest/gtest.h>

#include <set>

#include "game/play/play_level.h"
#include "game/screens/start_level.h"
#include "support/game_driver.h"

namespace froze {
namespace {

using testing::DrivenProgram;
using testing::PlayView;
using testing::ScreenText;
using testing::towards;

struct Status {
    int level, score, flakesLeft;
    bool operator==(const Status&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Status& s) {
    return out << "{level " << s.level << ", score " << s.score << ", flakes " << s.flakesLeft << "}";
}

Status statusOf(const ScreenText& text) {
    // A field that can't be read becomes -999, which no expected status contains, so a missing
    // label shows up as a failed comparison.
    return {text.numberAfter(2, "Level: ").value_or(-999), text.numberAfter(3, "Score%").value_or(-999),
            text.numberAfter(4, "Flakes left: ").value_or(-999)};
}

// Runs briefings and levels until control leaves the game.
Destination playGame(Program& program) {
    Destination next = Destination::StartLevel;
    // A finished level answers StartLevel both when it moves on and when the same level is to be
    // repeated, so the two calls alternate until a win, a loss or a quit gives another
    // destination.
    while (next == Destination::StartLevel || next == Destination::PlayLevel)
        next = next == Destination::StartLevel ? startLevel(program) : playLevel(program);
    return next;
}

// Step pauses share the "play" trace with the sounds, as strings such as "p14". Dropping those
// that begin with 'p' leaves one entry per landed flake: "l32 o4 d" for a catch, "l32 o2 e" for a
// miss.
std::vector<std::string> landingSounds(DrivenProgram& run) {
    std::vector<std::string> sounds;
    for (const std::string& played : run.traced("play"))
        if (played[0] != 'p') sounds.push_back(played);
    return sounds;
}

TEST(PlayLevel, CatchingEveryFlakeWinsAfterTheEighthLevel) {
    DrivenProgram run;
    std::vector<Status> shown;
    std::set<int> blankedTitleLanes;
    int lastFlakeRow = 0;
    // The 30 blanks put the first title letter in column 31, so this string covers columns 1 to 46
    // of the top row.
    const std::string title = std::string(30, ' ') + "TundRalia FroZe ";
    run.backend.steer = [&](const ScreenText& text, const PlayView& view) -> Key {
        if (view.briefing) return "\r";
        if (view.flakeRow == 0) {
            // Row 0 means the next flake has not stepped yet, so the status lines are settled and
            // give one entry per flake.
            if (shown.empty() || shown.back() != statusOf(text)) shown.push_back(statusOf(text));
        } else if (view.flakeRow == 2 && lastFlakeRow != 2) {
            // The first step erases the flake's cell in row 1, where it never was.
            std::string expected = title;
            if (view.flakeColumn <= 46) {
                // Only lanes that hit a letter are recorded. A flake in column 38 maps to index
                // 37, the 'i', whereas a lane over a blank leaves the title unchanged.
                if (expected[view.flakeColumn - 1] != ' ') blankedTitleLanes.insert(view.flakeColumn);
                expected[view.flakeColumn - 1] = ' ';
            }
            EXPECT_EQ(text.at(1, 1, 46), expected) << "flake in column " << view.flakeColumn;
        }
        lastFlakeRow = view.flakeRow;
        return view.flakeRow ? towards(view.targetColumn, view.columnUnderFlake()) : Key{};
    };

    EXPECT_EQ(playGame(run.program), Destination::WinScreen);
    // Winning the eighth level still raises the level number, so it ends one past the last level.
    EXPECT_EQ(run.program.settings.levelNumber, 9);

    std::vector<Status> expected;
    for (int level = 1; level <= 8; ++level) {
        // Level 1 has 40 flakes and level 8 has 75, which makes 460 over the eight levels, the
        // number of catch sounds expected below. The score starts again from 0 in each level: with
        // 38 of 40 flakes left it is 150 * 2 = 300.
        const int flakes = 35 + 5 * level;
        for (int left = flakes; left >= 1; --left) expected.push_back({level, 150 * (flakes - left), left});
    }
    EXPECT_EQ(shown, expected);
    EXPECT_EQ(blankedTitleLanes, (std::set<int>{32, 38, 42}));
    EXPECT_EQ(landingSounds(run), std::vector<std::string>(460, "l32 o4 d"));
}

struct LevelEndCase {
    float difficulty;
    int catches;  // the first flakes are caught, the others missed with the target at column 5
    Destination destination;
    int levelAfter;
    int finalScore;
};

std::ostream& operator<<(std::ostream& out, const LevelEndCase& c) {
    return out << "difficulty " << c.difficulty << ", " << c.catches << " caught";
}

class LevelEnd : public ::testing::TestWithParam<LevelEndCase> {};

TEST_P(LevelEnd, ComparesTheScoreWithTheScoreToDefeat) {
    const LevelEndCase& c = GetParam();
    DrivenProgram run;
    run.program.settings.difficulty = c.difficulty;
    // Points for a catch and for a miss always add up to 200: 150 and 50 at difficulty 1, 100 and
    // 100 at 2, 50 and 150 at 3.
    const int hit = c.difficulty == 1.0f ? 150 : c.difficulty == 2.0f ? 100 : 50;
    const int miss = c.difficulty == 1.0f ? 50 : c.difficulty == 2.0f ? 100 : 150;
    int flakesSeen = 0, lastFlakeRow = 0;
    std::vector<int> shownScores;
    run.backend.steer = [&](const ScreenText& text, const PlayView& view) -> Key {
        if (view.briefing) return "\r";
        // The row stays at 2 while arrows move the target, so only the change to row 2 counts a
        // new flake. From then on flakesSeen is that flake's number, starting at 1.
        if (view.flakeRow == 2 && lastFlakeRow != 2) ++flakesSeen;
        // The size test admits one score per gap between flakes: the opening 0 while no flake has
        // been seen, then one more after each landing.
        if (view.flakeRow == 0 && shownScores.size() == static_cast<std::size_t>(flakesSeen))
            shownScores.push_back(text.numberAfter(3, "Score%").value_or(-999));
        lastFlakeRow = view.flakeRow;
        if (view.flakeRow == 0) return {};
        return towards(view.targetColumn, flakesSeen <= c.catches ? view.columnUnderFlake() : 5);
    };

    EXPECT_EQ(startLevel(run.program), Destination::PlayLevel);
    EXPECT_EQ(playLevel(run.program), c.destination);
    EXPECT_EQ(run.program.settings.levelNumber, c.levelAfter);
    EXPECT_EQ(run.program.game.score, c.finalScore);

    // The score after the 40th flake is never seen in a gap, because the level ends there. The
    // list holds 40 entries, the opening 0 and the scores after flakes 1 to 39; the last result is
    // checked through game.score.
    std::vector<int> expectedScores{0};
    for (int flake = 1; flake < 40; ++flake)
        expectedScores.push_back(expectedScores.back() + (flake <= c.catches ? hit : -miss));
    EXPECT_EQ(shownScores, expectedScores);
    std::vector<std::string> expectedSounds(static_cast<std::size_t>(c.catches), "l32 o4 d");
    // The catches come first, so resize fills the rest of the 40 entries with the miss sound.
    expectedSounds.resize(40, "l32 o2 e");
    EXPECT_EQ(landingSounds(run), expectedSounds);
}

// Level 1 drops 40 flakes, so 25 catches at difficulty 1 give 25 * 150 - 15 * 50 = 3000 and 24
// give 2800, which lies on the losing side. At difficulties 2 and 3 there is a middle outcome: 30
// * 100 - 10 * 100 = 2000 and 35 * 50 - 5 * 150 = 1000 return to StartLevel with the level number
// still 1.
INSTANTIATE_TEST_SUITE_P(Level1, LevelEnd,
                         ::testing::Values(LevelEndCase{1.0f, 25, Destination::StartLevel, 2, 3000},
                                           LevelEndCase{1.0f, 24, Destination::LoseScreen, 1, 2800},
                                           LevelEndCase{1.0f, 0, Destination::LoseScreen, 1, -2000},
                                           LevelEndCase{2.0f, 30, Destination::StartLevel, 1, 2000},
                                           LevelEndCase{2.0f, 31, Destination::StartLevel, 2, 2200},
                                           LevelEndCase{3.0f, 35, Destination::StartLevel, 1, 1000},
                                           LevelEndCase{3.0f, 34, Destination::LoseScreen, 1, 800}));

struct PauseCase {
    float speedSetting;
    std::int16_t level;
    const char* pause;
};

std::ostream& operator<<(std::ostream& out, const PauseCase& c) {
    return out << "speed " << c.speedSetting << ", level " << c.level;
}

class StepPause : public ::testing::TestWithParam<PauseCase> {};

TEST_P(StepPause, OnePauseFollowsEachDrawnStep) {
    const PauseCase& c = GetParam();
    DrivenProgram run;
    run.program.settings.speedSetting = c.speedSetting;
    run.program.settings.levelNumber = c.level;
    const int flakes = 35 + 5 * c.level;
    run.backend.steer = [&](const ScreenText& text, const PlayView& view) -> Key {
        if (view.briefing) return "\r";
        // Quits in the gap after the first landing, so the trace holds exactly one flake. If the
        // counter can't be read, the empty optional compares unequal and play goes on.
        return text.numberAfter(4, "Flakes left: ") == flakes - 1 && view.flakeRow == 0 ? "Q" : "";
    };

    EXPECT_EQ(playGame(run.program), Destination::EnterMainMenu);
    const std::vector<std::string> played = run.traced("play");
    // The flake is drawn in rows 2 to 25, which gives 24 pauses, and the landing adds one sound.
    // The target isn't steered here, so either landing sound is accepted.
    ASSERT_EQ(played.size(), 25u);
    EXPECT_EQ(std::vector<std::string>(played.begin(), played.begin() + 24), std::vector<std::string>(24, c.pause));
    EXPECT_TRUE(played[24] == "l32 o4 d" || played[24] == "l32 o2 e") << played[24];
}

// Speeds 1 and 2 at level 8 share the pause "p55", so the speed setting makes no difference
// between those two.
INSTANTIATE_TEST_SUITE_P(BySpeedAndLevel, StepPause,
                         ::testing::Values(PauseCase{8.0f, 1, "p14"}, PauseCase{1.0f, 8, "p55"},
                                           PauseCase{2.0f, 8, "p55"}, PauseCase{3.0f, 4, "p33"},
                                           PauseCase{6.0f, 5, "p36"}));

// Column 75 is in no slot, so the target keeps the slot of the column it came from.
void playLane72(bool approachFrom70) {
    DrivenProgram run;
    run.program.settings.levelNumber = 8;
    int lane72Flakes = 0, lastFlakeRow = 0;
    run.backend.steer = [&](const ScreenText&, const PlayView& view) -> Key {
        if (view.briefing) return "\r";
        if (view.flakeRow == 2 && lastFlakeRow != 2 && view.flakeColumn == 72) ++lane72Flakes;
        lastFlakeRow = view.flakeRow;
        if (view.flakeRow == 0) return {};
        const int target = view.targetColumn;
        // Both ways end at column 75 under a flake in lane 72, and only the side of arrival
        // differs. Coming from 70 the target keeps that column's slot and catches; pressing left
        // all the way reaches 75 only by coming round past the left edge, and the flake is missed.
        if (view.flakeColumn == 72) {
            if (target == 75) return {};
            if (approachFrom70) return target == 70 ? testing::rightKey : towards(target, 70);
            return testing::leftKey;
        }
        // Leaves column 75 by the side it was entered from before heading back to column 5, where
        // the other flakes are missed.
        if (target == 75) return approachFrom70 ? testing::leftKey : testing::rightKey;
        return towards(target, 5);
    };

    startLevel(run.program);
    playLevel(run.program);
    // Without a flake in lane 72 the score check would prove nothing about column 75.
    ASSERT_GT(lane72Flakes, 0);
    const int caught = approachFrom70 ? lane72Flakes : 0;
    // Level 8 has 75 flakes; each one not caught costs 50.
    EXPECT_EQ(run.program.game.score, 150 * caught - 50 * (75 - caught));
}

TEST(PlayLevel, TargetAtColumn75KeepsTheSlotItCameFrom) {
    playLane72(true);
    playLane72(false);
}

TEST(PlayLevel, ArrowKeysMoveTheTargetWithoutSteppingTheFlake) {
    DrivenProgram run;
    std::vector<Key> script{
        testing::leftKey, testing::leftKey, testing::upKey, testing::rightKey, testing::downKey, "x", "q"};
    std::vector<int> rows;
    run.backend.steer = [&](const ScreenText&, const PlayView& view) -> Key {
        rows.push_back(view.flakeRow);
        if (script.empty()) return {};
        Key key = script.front();
        script.erase(script.begin());
        return key;
    };
    EXPECT_EQ(playLevel(run.program), Destination::EnterMainMenu);
    // Moves leave the flake where it is; up, down and other keys let it step.
    EXPECT_EQ(rows, (std::vector<int>{0, 0, 0, 2, 2, 3, 4}));
    // Two lefts and one right leave the target one move left of where it began.
    EXPECT_EQ(run.program.game.targetColumn, 35.0f);
    EXPECT_EQ(run.traced("play"), std::vector<std::string>(3, "p14"));
}

struct PollCase {
    float difficulty;
    std::int16_t level;
    std::int16_t scoreToDefeat;  // the level's one flake is missed
    Destination destination;
    const char* levelEndPolls;
};

std::ostream& operator<<(std::ostream& out, const PollCase& c) {
    return out << "difficulty " << c.difficulty << ", level " << c.level << ", to defeat " << c.scoreToDefeat;
}

class MusicPolls : public ::testing::TestWithParam<PollCase> {};

TEST_P(MusicPolls, AfterEachKeyReadAfterALeftMoveAtTheLandingAndAtTheLevelEnd) {
    const PollCase& c = GetParam();
    DrivenProgram run;
    testing::loadPollCountingSong(run.program.song);
    run.program.settings.difficulty = c.difficulty;
    run.program.settings.levelNumber = c.level;
    GameState& game = run.program.game;
    // With a single flake left, one landing ends the level, and its miss alone decides the
    // outcome: the score becomes -50, -100 or -150 by difficulty.
    game.flakesLeft = 1;
    game.scoreToDefeat = c.scoreToDefeat;
    game.targetColumn = 5.0f;  // slot 1: the flake is missed
    std::vector<Key> keys{testing::leftKey, testing::rightKey};
    run.backend.steer = [&](const ScreenText&, const PlayView&) -> Key {
        if (keys.empty()) return {};
        Key key = keys.front();
        keys.erase(keys.begin());
        return key;
    };

    EXPECT_EQ(playLevel(run.program), c.destination);
    // K is a key read that returned a key, M a music poll, P a pause and S a sound; empty reads
    // leave only their poll. The left arrow gives "KMM" and the right one "KM". Then 24 empty
    // reads each poll and pause, the 25th lands the flake, and the landing sound has a poll after
    // it.
    EXPECT_EQ(run.pollTimeline(),
              "KMM"
              "KM" +
                  testing::repeated("MP", 24) +
                  "M"
                  "SM" +
                  c.levelEndPolls);
}

// A score equal to the score to defeat is not a loss: -50 against -50 at difficulty 1, -100
// against -100 at 2 and -150 against -150 at 3 all go on to StartLevel. The number of closing
// polls depends on difficulty as well as outcome, so a loss polls once at difficulties 1 and 2 but
// twice at 3.
INSTANTIATE_TEST_SUITE_P(ByDifficultyAndOutcome, MusicPolls,
                         ::testing::Values(PollCase{1.0f, 1, -50, Destination::StartLevel, "MM"},
                                           PollCase{1.0f, 8, -50, Destination::WinScreen, "MM"},
                                           PollCase{1.0f, 1, 0, Destination::LoseScreen, "M"},
                                           PollCase{2.0f, 1, -200, Destination::StartLevel, "MM"},
                                           PollCase{2.0f, 1, -100, Destination::StartLevel, "MM"},
                                           PollCase{2.0f, 8, -200, Destination::WinScreen, "M"},
                                           PollCase{2.0f, 1, 0, Destination::LoseScreen, "M"},
                                           PollCase{3.0f, 8, -1000, Destination::WinScreen, "MM"},
                                           PollCase{3.0f, 1, -150, Destination::StartLevel, "MM"},
                                           PollCase{3.0f, 1, 0, Destination::LoseScreen, "MM"}));

}  // namespace
}  // namespace froze
