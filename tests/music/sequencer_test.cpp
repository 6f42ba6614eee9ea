/*
 * Checks the music sequencer through the FM register writes it makes and the track state it leaves
 * behind. Player owns a fake backend, a machine built on it and a song; a step is one musicStep
 * call, after which the clock moves on, so a test decides how much time lies between calls. A song
 * is a table of rows with an entry per track, and a row of zeros uses up a call without a write,
 * which several tests put first.
 */
#include <gtest/gtest.h>

#include "music/sequencer.h"
#include "platform/machine.h"
#include "support/fake_backend.h"
#include "song_fixture.h"

namespace froze {
namespace {

using testing::FakeBackend;
using testing::songOf;
using Writes = std::vector<std::pair<int, int>>;

// The expected writes below give these notes the F-numbers 0x241, 0x287 and 0x2AE: the low byte
// goes to 0xA0, the top two bits into 0xB0.
constexpr std::int16_t A = 65, B = 66, C = 67;
// setStepLength, setBlock and rest take their operand from the same track's next row, and command
// and operand are used up in one call.
constexpr std::int16_t endOfSong = 251, setStepLength = 253, setBlock = 254, rest = 255;

// Runs the sequencer call by call on a clock that moves `interval` seconds between calls.
class Player {
public:
    explicit Player(SongState song, double startTimeOfDay = 12 * 3600.0)
        : backend_({}, startTimeOfDay), machine_(backend_), song_(std::move(song)) {}

    // Old writes are cleared first, so the result holds this call's alone. The clock moves after
    // the call: `interval` is the gap before the next step.
    Writes step(double interval = 0.01) {
        backend_.clearSound();
        musicStep(machine_, song_);
        backend_.advance(interval);
        Writes writes;
        for (const auto& write : backend_.fmWrites()) writes.emplace_back(write.reg, write.value);
        return writes;
    }
    Writes steps(int count) {
        Writes all;
        for (int i = 0; i < count; ++i) {
            const Writes writes = step();
            all.insert(all.end(), writes.begin(), writes.end());
        }
        return all;
    }
    SongState& song() { return song_; }

private:
    // Members are constructed in declaration order and machine_ is built on backend_, so backend_
    // must stay above it.
    FakeBackend backend_;
    Machine machine_;
    SongState song_;
};

TEST(Sequencer, WithoutASongACallDoesNothing) {
    Player player(SongState{});
    EXPECT_TRUE(player.step().empty());
    EXPECT_EQ(player.song(), SongState{});
}

TEST(Sequencer, NotesWriteTheirFNumberThenKeyOnWithTheBlock) {
    struct Case {
        std::int16_t block, note;
        Writes writes;
    };
    // 0xB0 gets 0x20 for key-on, plus block * 4, plus the F-number's top bits, cut to a byte.
    // Block 4 with A gives 0x20 + 0x10 + 0x02 = 0x32; block 64 adds 256, which drops out and
    // leaves 0x22.
    for (const Case& c : {Case{4, A, {{0xA0, 0x41}, {0xB0, 0x32}}}, Case{4, 17, {{0xA0, 0x6B}, {0xB0, 0x31}}},
                          Case{7, C, {{0xA0, 0xAE}, {0xB0, 0x3E}}}, Case{0, 20, {{0xA0, 0xE5}, {0xB0, 0x21}}},
                          // Above 7 the block carries into the key-on bit.
                          Case{8, A, {{0xA0, 0x41}, {0xB0, 0x42}}}, Case{64, A, {{0xA0, 0x41}, {0xB0, 0x22}}}}) {
        Player player(songOf(1, 10, {{setBlock}, {c.block}, {c.note}}));
        player.step();
        EXPECT_EQ(player.step(), c.writes) << "block " << c.block << " note " << c.note;
    }
}

TEST(Sequencer, ADisabledTrackNeverWritesButAdvancesAndWraps) {
    // 2 tracks, length 5: 15 entries, a position of 7.5 or more goes back to 1.
    Player player(songOf(2, 5, {{0, A}, {0, B}, {0, setBlock}, {0, 3}, {0, C}}));
    player.song().trackTable[1].enabled = 0;
    std::vector<int> positions;
    for (int i = 0; i < 5; ++i) {
        EXPECT_TRUE(player.step().empty());
        positions.push_back(player.song().trackTable[1].position);
    }
    // A row is 2 entries, so the position goes 1, 3, 5, 7, and 9 is past the limit. A disabled
    // track does not obey setBlock at position 5 either: it moves on to 7, without skipping the
    // operand.
    EXPECT_EQ(positions, (std::vector<int>{3, 5, 7, 1, 3}));
}

TEST(Sequencer, APositionOf125GoesBackToRow1With4TracksOfLength100) {
    Player player(songOf(4, 100, {}));
    // Thirty calls of 4 entries each lead from 1 to 121.
    for (int call = 1; call <= 30; ++call) player.step();
    EXPECT_EQ(player.song().trackTable[0].position, 121);
    player.step();
    for (const TrackState& track : player.song().trackTable) EXPECT_EQ(track.position, 1);
}

TEST(Sequencer, EndOfSongSilencesAndRestartsBeforeTheTracksAfterIt) {
    Player player(songOf(3, 10, {{0, 0, 0}, {0, endOfSong, A}}));
    // Track 2 comes after the track that ends the song. Its A in that row must not sound, and both
    // flags must be false after the restart.
    player.song().trackTable[2].waiting = true;
    player.song().trackTable[2].advancePending = true;
    player.step();
    EXPECT_EQ(player.step(), (Writes{{0xB0, 0}, {0xB1, 0}, {0xB2, 0}}));
    for (const TrackState& track : player.song().trackTable) {
        EXPECT_EQ(track.position, 1);
        EXPECT_FALSE(track.waiting);
        EXPECT_FALSE(track.advancePending);
    }
    player.step();
    EXPECT_EQ(player.song().trackTable[2].position, 4);
}

TEST(Sequencer, ARestCutShortByTheEndSkipsTheRowAfterTheNextTimedNote) {
    // Track 1 plays A B C and rests for a second; track 2 ends the song during that rest.
    std::vector<std::vector<std::int16_t>> rows{{0, 0}, {0, 0}, {A, 0}, {B, 0}, {C, 0}, {rest, 0}, {100, 0},
                                                {0, 0}, {0, 0}, {0, endOfSong}};
    Player player(songOf(2, 20, rows));
    Writes notes;
    // Without a step length a note takes two calls, so A, B and C start at calls 3, 5 and 7 and
    // the rest at call 9. Track 2 reaches row 10 at call 10. The second round plays A at call 13
    // and then C at call 15, without B.
    for (int call = 1; call <= 15; ++call)
        for (const auto& write : player.step())
            if (write.first == 0xA0) notes.push_back(write);
    EXPECT_TRUE(player.song().trackTable[0].waiting);
    EXPECT_EQ(notes, (Writes{{0xA0, 0x41}, {0xA0, 0x87}, {0xA0, 0xAE}, {0xA0, 0x41}, {0xA0, 0xAE}}));
}

TEST(Sequencer, TimedNotesKeyOffWhenTheirLengthHasPassed) {
    // No step length yet: keyed off at the next call, and the call after that plays the next row.
    Player player(songOf(1, 10, {{0}, {0}, {A}, {B}}));
    player.steps(2);
    EXPECT_EQ(player.step(), (Writes{{0xA0, 0x41}, {0xB0, 0x32}}));
    EXPECT_EQ(player.step(), (Writes{{0xB0, 0}}));
    EXPECT_EQ(player.step(), (Writes{{0xA0, 0x87}, {0xB0, 0x32}}));

    // A step length of 20 is 0.2 seconds: the call 0.1 seconds after key-on writes nothing, the
    // one after it keys off.
    Player timed(songOf(1, 10, {{setStepLength}, {20}, {A}, {B}}));
    timed.step();
    EXPECT_EQ(timed.step(0.1), (Writes{{0xA0, 0x41}, {0xB0, 0x32}}));
    EXPECT_TRUE(timed.step(0.1).empty());
    EXPECT_EQ(timed.step(0.1), (Writes{{0xB0, 0}}));
}

TEST(Sequencer, ARestOfZeroOrLessEndsInTheCallItBegins) {
    for (const std::int16_t length : {0, -5}) {
        Player player(songOf(1, 10, {{0}, {0}, {rest}, {length}, {A}}));
        player.steps(2);
        EXPECT_EQ(player.step(), (Writes{{0xB0, 0}})) << length;
        EXPECT_EQ(player.step(), (Writes{{0xA0, 0x41}, {0xB0, 0x32}})) << length;
    }
}

// A length of 100 is one second, so the note ends after midnight, when the time of day has started
// again from 0 and is smaller than at key-on.
TEST(Sequencer, ANoteTimedJustBeforeMidnightEndsOnTime) {
    Player player(songOf(1, 10, {{setStepLength}, {100}, {A}}), 86399.5);
    player.step(0.1);
    EXPECT_EQ(player.step(0.5).size(), 2u);  // keyed on at 23:59:59.60
    player.step(0.5);                         // 00:00:00.10
    EXPECT_TRUE(player.step(0.2).empty());    // 00:00:00.50
    EXPECT_EQ(player.step(), (Writes{{0xB0, 0}}));  // 00:00:00.70
}

}  // namespace
}  // namespace froze
