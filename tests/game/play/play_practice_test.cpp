/*
 * Drives the practice game, which has no level end and runs until a quit key, and checks its speed
 * control, scoring limits and music polls. Keys come either from a fixed list or from a callback
 * that follows the flake, and the callbacks record what is on screen at each read, before their
 * key takes effect. An entry at index n therefore shows the state after n keys, which is what the
 * index arithmetic in the checks rests on.
 */
#include <gtest/gtest.h>

#include "game/play/play_practice.h"
#include "support/game_driver.h"

namespace froze {
namespace {

using testing::DrivenProgram;
using testing::PlayView;
using testing::ScreenText;
using testing::towards;

// Keys taken from a list, one per keyboard read; an empty key lets the flake step.
class KeyList {
public:
    explicit KeyList(std::vector<Key> keys) : keys_(std::move(keys)) {}
    Key next() {
        // Running out of keys quits the game, so a list needs no closing "q" and the test can't
        // loop for ever.
        if (at_ == keys_.size()) return "q";
        return keys_[at_++];
    }

private:
    std::vector<Key> keys_;
    std::size_t at_ = 0;
};

TEST(PracticeGame, StartsAtSpeed8AndTheUpAndDownArrowsStopAtTheEnds) {
    DrivenProgram run;
    // A leftover score shows that practice starts from 0 instead of carrying on from the last
    // game.
    run.program.game.score = 1234;
    std::vector<Key> keys(8, testing::upKey);  // seven steps from 8 to 1, then one more
    keys.insert(keys.end(), {"", ""});
    keys.insert(keys.end(), 8, testing::downKey);
    keys.insert(keys.end(), {"", testing::downKey, ""});
    KeyList list(keys);
    std::vector<std::string> scores, speeds;
    std::vector<int> cloudColours;
    run.backend.steer = [&](const ScreenText& text, const PlayView&) -> Key {
        scores.push_back(text.at(2, 1, 9));
        speeds.push_back(text.at(6, 1, 10));
        cloudColours.push_back(run.machine.screen().pixel(200, 60));
        return list.next();
    };

    EXPECT_EQ(playPractice(run.program), Destination::EnterMainMenu);
    // The list holds 8 + 2 + 8 + 1 + 1 + 1 = 21 keys, and the quit key is read once more after
    // them.
    ASSERT_EQ(speeds.size(), 22u);
    EXPECT_EQ(scores.front(), "Score% 0 ");
    EXPECT_EQ(speeds.front(), "Speed:  8 ");
    EXPECT_EQ(cloudColours.front(), 8);
    EXPECT_EQ(speeds[8], "Speed:  1 ");
    EXPECT_EQ(speeds[18], "Speed:  8 ");
    // Every arrow redraws the scene, at the ends as well: the cycle steps once per key.
    const std::vector<int> cycle{8, 15, 7};
    for (std::size_t read = 0; read <= 8; ++read) EXPECT_EQ(cloudColours[read], cycle[read % 3]) << read;
    // Index 20 comes after 8 up and 9 down arrows. The empty keys among them don't redraw the
    // cloud, so the cycle stands at 17 % 3 = 2, colour 7.
    EXPECT_EQ(cloudColours[20], cycle[(8 + 8 + 1) % 3]);
    // The four empty keys each step the flake once: two at speed 1 with "p46", two at speed 8 with
    // "p20".
    EXPECT_EQ(run.traced("play"), (std::vector<std::string>{"p46", "p46", "p20", "p20"}));
}

struct PracticeScoreCase {
    bool catchEveryFlake;
    int flakes;
    int finalScore;
};

std::ostream& operator<<(std::ostream& out, const PracticeScoreCase& c) {
    return out << (c.catchEveryFlake ? "catching " : "missing ") << c.flakes << " flakes";
}

class PracticeScore : public ::testing::TestWithParam<PracticeScoreCase> {};

TEST_P(PracticeScore, AddsAHundredTakesTwoHundredAndStopsAtTheSixteenBitEnds) {
    const PracticeScoreCase& c = GetParam();
    DrivenProgram run;
    int landed = 0, lastFlakeRow = 0;
    std::vector<int> shownScores;
    run.backend.steer = [&](const ScreenText& text, const PlayView& view) -> Key {
        // A flake has landed when the view leaves row 25, the last row it is drawn in.
        if (lastFlakeRow == 25 && view.flakeRow != 25) ++landed;
        lastFlakeRow = view.flakeRow;
        if (view.flakeRow == 0) {
            // Takes the opening score and then one after each landing. The last one is stored
            // before "Q" is returned, so the list ends with flakes + 1 entries and index 1 is the
            // result of the first flake.
            if (shownScores.size() == static_cast<std::size_t>(landed))
                shownScores.push_back(text.numberAfter(2, "Score%").value_or(-99999));
            return landed == c.flakes ? "Q" : "";
        }
        return towards(view.targetColumn, c.catchEveryFlake ? view.columnUnderFlake() : 5);
    };

    EXPECT_EQ(playPractice(run.program), Destination::EnterMainMenu);
    ASSERT_EQ(shownScores.size(), static_cast<std::size_t>(c.flakes + 1));
    EXPECT_EQ(shownScores[1], c.catchEveryFlake ? 100 : -200);
    EXPECT_EQ(shownScores.back(), c.finalScore);
    EXPECT_EQ(run.program.game.score, c.finalScore);
}

// The flake counts run past the ends of the range. 327 catches give 32700 and the next would give
// 32800, so the score stops at 32767 and stays there; 163 misses give -32600 and the next stops at
// -32768.
INSTANTIATE_TEST_SUITE_P(CatchOrMiss, PracticeScore,
                         ::testing::Values(PracticeScoreCase{true, 330, 32767}, PracticeScoreCase{false, 170, -32768}));

TEST(PracticeGame, PollsTheMusicBeforeEachKeyReadOnly) {
    DrivenProgram run;
    testing::loadPollCountingSong(run.program.song);
    std::vector<Key> keys{testing::leftKey, testing::rightKey, testing::upKey, testing::downKey};
    // The added keys are empty: 24 of them step the flake down to row 25 and the 25th makes it
    // land.
    keys.resize(keys.size() + 25);  // the flake falls and lands
    KeyList list(keys);
    run.backend.steer = [&](const ScreenText&, const PlayView&) { return list.next(); };

    EXPECT_EQ(playPractice(run.program), Destination::EnterMainMenu);
    // Here the poll comes before the key, so each arrow gives "MK" and a left arrow brings no
    // extra poll. The landing read gives "MS" with no poll after the sound, and the closing "MK"
    // is the quit key from the exhausted list.
    EXPECT_EQ(run.pollTimeline(), "MKMKMKMK" + testing::repeated("MP", 24) +
                                      "MS"
                                      "MK");
}

}  // namespace
}  // namespace froze
