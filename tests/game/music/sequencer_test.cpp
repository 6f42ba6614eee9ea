/*
 * Drives musicStep one call at a time over small hand-made songs and compares the FM register
 * writes and the track states it leaves. Songs are given as rows with one column per track, and a
 * track's position is the 1-based index of its entry, so moving down a row adds the track count. A
 * command takes its parameter from the row below in the same column. Time comes from a fake clock
 * that the tests move themselves, so note lengths can be checked exactly.
 */
#include <gtest/gtest.h>

#include "game/music/sequencer.h"
#include "machine/machine.h"
#include "support/fake_backend.h"
#include "support/song_fixture.h"

namespace froze {
namespace {

using testing::FakeBackend;
using testing::songOf;
using Writes = std::vector<std::pair<int, int>>;

constexpr std::int16_t A = 65, B = 66, C = 67;
constexpr std::int16_t endOfSong = 251, setWaveform = 252, setStepLength = 253, setBlock = 254, rest = 255;

// Runs the sequencer call by call on a clock that moves `interval` seconds between calls.
class Player {
public:
    explicit Player(SongState song, double startTimeOfDay = 12 * 3600.0)
        : backend_({}, startTimeOfDay), machine_(backend_), song_(std::move(song)) {}

    // Makes the call first and moves the clock afterwards, so `interval` is the gap before the
    // next call, not the time before this one. Clearing the recorded sound first limits the result
    // to the writes of this call.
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
    // machine_ is built from backend_, so backend_ has to be declared before it.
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
    // The second write is 0x20 for key-on, plus 4 times the block, plus the F-number's high bits.
    // For A in block 4 that is 0x20 + 0x10 + 2 = 0x32. Block 64 adds 0x100, which is lost when the
    // value is cut to a byte, leaving 0x22.
    for (const Case& c : {Case{4, A, {{0xA0, 0x41}, {0xB0, 0x32}}}, Case{4, 17, {{0xA0, 0x6B}, {0xB0, 0x31}}},
                          Case{7, C, {{0xA0, 0xAE}, {0xB0, 0x3E}}}, Case{0, 20, {{0xA0, 0xE5}, {0xB0, 0x21}}},
                          // Above 7 the block carries into the key-on bit.
                          Case{8, A, {{0xA0, 0x41}, {0xB0, 0x42}}}, Case{64, A, {{0xA0, 0x41}, {0xB0, 0x22}}}}) {
        Player player(songOf(1, 10, {{setBlock}, {c.block}, {c.note}}));
        // This call takes the block command together with its parameter, so the next one already
        // stands on the note in row 3.
        player.step();
        EXPECT_EQ(player.step(), c.writes) << "block " << c.block << " note " << c.note;
    }
}

TEST(Sequencer, ADisabledTrackNeverWritesButAdvancesAndWraps) {
    // 2 tracks, length 5: 15 entries, a position of 7.5 or more goes back to 1.
    Player player(songOf(2, 5, {{0, A}, {0, B}, {0, setBlock}, {0, 3}, {0, C}}));
    // The block command in row 3 is not carried out either: the position goes from 5 to 7, a
    // single row, where a command would also pass its parameter. Row 5 is at position 9, past the
    // limit, and is not reached.
    player.song().trackTable[1].enabled = 0;
    std::vector<int> positions;
    for (int i = 0; i < 5; ++i) {
        EXPECT_TRUE(player.step().empty());
        positions.push_back(player.song().trackTable[1].position);
    }
    EXPECT_EQ(positions, (std::vector<int>{3, 5, 7, 1, 3}));
}

// The table has (4 + 1) x 100 = 500 entries, and 500 / 4 = 125 is the limit. After 30 calls the
// position is 1 + 30 x 4 = 121, and the next advance reaches 125, which wraps.
TEST(Sequencer, APositionOf125GoesBackToRow1With4TracksOfLength100) {
    Player player(songOf(4, 100, {}));
    for (int call = 1; call <= 30; ++call) player.step();
    EXPECT_EQ(player.song().trackTable[0].position, 121);
    player.step();
    for (const TrackState& track : player.song().trackTable) EXPECT_EQ(track.position, 1);
}

TEST(Sequencer, EndOfSongSilencesAndRestartsBeforeTheTracksAfterIt) {
    Player player(songOf(3, 10, {{0, 0, 0}, {0, endOfSong, A}}));
    // Set by hand on the track behind the one that ends the song, so that the checks below cover
    // its flags too.
    player.song().trackTable[2].waiting = true;
    player.song().trackTable[2].advancePending = true;
    player.step();
    // Track 3 has A in this row, but no write to 0xA2 follows the three key-offs.
    EXPECT_EQ(player.step(), (Writes{{0xB0, 0}, {0xB1, 0}, {0xB2, 0}}));
    for (const TrackState& track : player.song().trackTable) {
        EXPECT_EQ(track.position, 1);
        EXPECT_FALSE(track.waiting);
        EXPECT_FALSE(track.advancePending);
    }
    player.step();
    // One row on from position 1 with three tracks is 1 + 3 = 4.
    EXPECT_EQ(player.song().trackTable[2].position, 4);
}

TEST(Sequencer, ARestCutShortByTheEndSkipsTheRowAfterTheNextTimedNote) {
    // Track 1 plays A B C and rests for a second; track 2 ends the song during that rest.
    std::vector<std::vector<std::int16_t>> rows{{0, 0},    {0, 0},   {A, 0}, {B, 0}, {C, 0},
                                                {rest, 0}, {100, 0}, {0, 0}, {0, 0}, {0, endOfSong}};
    Player player(songOf(2, 20, rows));
    Writes notes;
    // Each timed note takes two calls, one to key on and one to key off, so A, B and C fall on
    // calls 3, 5 and 7 and the rest begins on call 9. Track 2 reaches its end command on call 10,
    // long before the rest's second is over. In the second pass B is the note left out.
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

    // Lengths are in hundredths of a second, so 20 means 0.2 s: the call 0.1 s after key-on writes
    // nothing and the one at 0.2 s keys off.
    Player timed(songOf(1, 10, {{setStepLength}, {20}, {A}, {B}}));
    timed.step();
    EXPECT_EQ(timed.step(0.1), (Writes{{0xA0, 0x41}, {0xB0, 0x32}}));
    EXPECT_TRUE(timed.step(0.1).empty());
    EXPECT_EQ(timed.step(0.1), (Writes{{0xB0, 0}}));
}

// The rest writes its key-off and passes its parameter row in one call, so the note below plays on
// the very next call.
TEST(Sequencer, ARestOfZeroOrLessEndsInTheCallItBegins) {
    for (const std::int16_t length : {0, -5}) {
        Player player(songOf(1, 10, {{0}, {0}, {rest}, {length}, {A}}));
        player.steps(2);
        EXPECT_EQ(player.step(), (Writes{{0xB0, 0}})) << length;
        EXPECT_EQ(player.step(), (Writes{{0xA0, 0x41}, {0xB0, 0x32}})) << length;
    }
}

// One call handles all nine tracks. The value sent is the parameter less 300, so 301 gives 1, and
// 299 gives -1, which is stored as it is but goes out as the byte 0xFF.
TEST(Sequencer, SetWaveformWritesParameterLess300ToTheModulatorSlot) {
    Player player(
        songOf(9, 2, {std::vector<std::int16_t>(9, setWaveform), {301, 302, 303, 304, 305, 306, 307, 308, 299}}));
    EXPECT_EQ(
        player.step(),
        (Writes{{0xE0, 1}, {0xE1, 2}, {0xE2, 3}, {0xE8, 4}, {0xE9, 5}, {0xEA, 6}, {0xF0, 7}, {0xF1, 8}, {0xF2, 0xFF}}));
    EXPECT_EQ(player.song().trackTable[0].waveform, 1);
    EXPECT_EQ(player.song().trackTable[8].waveform, -1);
}

TEST(Sequencer, ANoteIsTimedFromRow3WhenTheEntryAboveIsBelow250) {
    struct Case {
        int row;
        std::int16_t above;
        bool timed;
    };
    // 249 and 250 mark the two sides of the limit, and negative entries count as below it. In row
    // 2 the note is not timed even with 0 above it.
    for (const Case& c : {Case{3, 0, true}, Case{3, 249, true}, Case{3, 250, false}, Case{3, 300, false},
                          Case{3, -1, true}, Case{3, -32768, true}, Case{2, 0, false}}) {
        // The note is on track 2; track 1's column holds a command value to catch a wrong column.
        std::vector<std::vector<std::int16_t>> rows(static_cast<std::size_t>(c.row), {0, 0});
        rows[static_cast<std::size_t>(c.row - 2)] = {300, c.above};
        rows[static_cast<std::size_t>(c.row - 1)] = {0, A};
        Player player(songOf(2, 10, rows));
        // Places both tracks straight on the row under test: row 3 of a two-track song is position
        // 1 + 2 x 2 = 5.
        for (TrackState& track : player.song().trackTable)
            track.position = static_cast<std::int16_t>(1 + 2 * (c.row - 1));
        EXPECT_EQ(player.step(), (Writes{{0xA1, 0x41}, {0xB1, 0x32}})) << c.row << " " << c.above;
        EXPECT_EQ(player.song().trackTable[1].waiting, c.timed) << c.row << " " << c.above;
    }
}

// Positions are 16-bit, so the advance past 32765 happens just under the largest value the type
// can hold, 32767.
TEST(Sequencer, APositionNear32767StillWrapsToRow1) {
    // One track of length 16383: 32766 entries, so positions up to 32765 stay before the wrap.
    Player player(songOf(1, 16383, {}));
    player.song().eventTable[32765] = setBlock;
    TrackState& track = player.song().trackTable[0];
    track.position = 32765;
    track.waiting = true;
    track.advancePending = true;
    player.step();
    EXPECT_EQ(track.position, 1);
}

// A clock that moves on a quarter of a second each time it is read.
class TickingBackend : public FakeBackend {
public:
    double now() override {
        const double time = FakeBackend::now();
        advance(0.25);
        return time;
    }
};

TEST(Sequencer, EachUseOfNowReadsTheClockAnew) {
    // The rest's due time is set a quarter second after the call began; the key-off test reads the
    // clock again, a quarter second later still, and finds the rest over.
    TickingBackend backend;
    Machine machine(backend);
    // A rest of 25 lasts 0.25 s, exactly one tick of this clock, so one further reading is enough
    // to end it.
    SongState song = songOf(1, 10, {{rest}, {25}});
    musicStep(machine, song);
    ASSERT_EQ(backend.fmWrites().size(), 1u);
    EXPECT_EQ(backend.fmWrites()[0].reg, 0xB0);
    EXPECT_EQ(backend.fmWrites()[0].value, 0);
}

TEST(Sequencer, ANoteTimedJustBeforeMidnightEndsOnTime) {
    // Keyed on at 86399.6 s with a length of 1 s, the note is due at 86400.6, which is more than
    // the 86400 seconds of a day. A due time compared with a bare time of day would not be
    // reached.
    Player player(songOf(1, 10, {{setStepLength}, {100}, {A}}), 86399.5);
    player.step(0.1);
    EXPECT_EQ(player.step(0.5).size(), 2u);         // keyed on at 23:59:59.60
    player.step(0.5);                               // 00:00:00.10
    EXPECT_TRUE(player.step(0.2).empty());          // 00:00:00.50
    EXPECT_EQ(player.step(), (Writes{{0xB0, 0}}));  // 00:00:00.70
}

TEST(Sequencer, ANoteEndsAtTheFirstCallAfterItsLengthHoweverLongTheGap) {
    constexpr double hour = 3600.0;
    // After exactly 24 hours the time of day is the same as at key-on, and after 13 hours, from
    // noon, it is earlier. The note must end in both cases, so the date has to count as well.
    for (const double gap : {13 * hour, 23.9 * hour, 24 * hour, 3 * 24 * hour + 13 * hour}) {
        SCOPED_TRACE(gap);
        Player player(songOf(1, 10, {{setStepLength}, {100}, {A}}));
        player.step(0.1);
        EXPECT_EQ(player.step(gap).size(), 2u);
        EXPECT_EQ(player.step(), (Writes{{0xB0, 0}}));
    }
}

}  // namespace
}  // namespace froze
