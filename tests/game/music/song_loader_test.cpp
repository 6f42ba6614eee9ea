/*
 * Loads song files built byte by byte and checks the result code, the song state and the voice
 * writes to the FM chip. Most tests go through loadBytes, which writes the bytes to a folder and
 * loads them with a fresh backend, so the recorded writes belong to that load alone. A refused
 * file must leave the caller's song as it was and send nothing to the chip. The last test cuts the
 * file during the load and compares the outcome with a file that had that size from the start.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>

#include "game/music/song_loader.h"
#include "machine/machine.h"
#include "game/music/song_format.h"
#include "support/fake_backend.h"
#include "support/shrinking_file_backend.h"
#include "support/song_fixture.h"

namespace froze {
namespace {

using testing::FakeBackend;
using testing::ShrinkingFileBackend;
using testing::SongFile;
using testing::TempFolder;

struct Load {
    SongLoad result;
    SongState song;
    std::vector<FakeBackend::FmWrite> writes;
};

// Takes `song` by value and returns the changed copy, so callers can pass an already loaded song
// and compare it with the result afterwards.
Load loadBytes(const TempFolder& folder, const std::string& bytes, SongState song = {}) {
    const std::string path = folder.write("song.qvx", bytes);
    FakeBackend backend;
    Machine machine(backend);
    const SongLoad result = loadSong(machine, song, path);
    return {result, song, backend.fmWrites()};
}

TEST(SongLoader, MissingOrTooShortFilesAreNotFound) {
    TempFolder folder;
    FakeBackend backend;
    Machine machine(backend);
    SongState song;
    EXPECT_EQ(loadSong(machine, song, folder.file("missing.qvx")), SongLoad::Missing);
    // A failed load must not leave a new file behind, and the empty file below is even removed. A
    // file of one byte counts as missing too but stays on the disk.
    EXPECT_FALSE(std::filesystem::exists(folder.file("missing.qvx")));

    const std::string empty = folder.write("empty.qvx", "");
    EXPECT_EQ(loadSong(machine, song, empty), SongLoad::Missing);
    EXPECT_FALSE(std::filesystem::exists(empty));

    const std::string oneByte = folder.write("one.qvx", "Q");
    EXPECT_EQ(loadSong(machine, song, oneByte), SongLoad::Missing);
    EXPECT_TRUE(std::filesystem::exists(oneByte));
    EXPECT_EQ(song, SongState{});
    EXPECT_TRUE(backend.fmWrites().empty());
}

TEST(SongLoader, AnythingButTheExactMagicIsInvalid) {
    TempFolder folder;
    // From two bytes on, a file is no longer missing but simply not a song.
    for (const std::string bytes : {"Qo", "Qor", "Qorv", "Qorvi"})
        EXPECT_EQ(loadBytes(folder, bytes).result, SongLoad::NotASong);
    for (const std::string magic : {"qorvix", "QORVIX", "QorviX", "Qorvi "}) {
        SongFile file;
        file.magic = magic;
        EXPECT_EQ(loadBytes(folder, file.bytes()).result, SongLoad::NotASong) << magic;
    }
}

TEST(SongLoader, VersionsUpTo1Point1AreAccepted) {
    TempFolder folder;
    // NaN passes because every ordered comparison with it is false, so it does not count as newer
    // than 1.1.
    for (const float version : {1.1f, 1.0f, 0.0f, -3.5f, std::numeric_limits<float>::quiet_NaN()}) {
        SongFile file;
        file.version = version;
        EXPECT_EQ(loadBytes(folder, file.bytes()).result, SongLoad::Loaded) << version;
    }
    SongFile file;
    // The very next float above 1.1f is already refused, so the limit is exact.
    file.version = std::nextafter(1.1f, 2.0f);
    const Load load = loadBytes(folder, file.bytes());
    EXPECT_EQ(load.result, SongLoad::NewerFormat);
    EXPECT_TRUE(load.writes.empty());
}

TEST(SongLoader, HeaderFaultsAreInvalidAndChangeNothing) {
    TempFolder folder;
    SongFile good;
    good.trackCount = 2;
    good.body = {67, 68, 69};
    // A loaded song rather than an empty one, so that a partial overwrite by a faulty header would
    // show.
    const SongState loaded = loadBytes(folder, good.bytes()).song;

    std::vector<std::pair<std::string, std::string>> faults;
    const std::string whole = good.bytes();
    // With two tracks the header has 6 bytes of magic, 4 of version, 2 of track count, 32 of
    // voices, 4 of enabled flags and 2 of song length, 50 in all. Every cut here therefore ends
    // inside the header.
    for (const std::size_t cut : {6u, 10u, 11u, 12u, 20u, 44u, 46u, 49u})
        faults.emplace_back("cut at " + std::to_string(cut), whole.substr(0, cut));
    // Track counts from 1 to 9 are valid, so 0 and 10 lie just outside.
    for (const std::int16_t tracks : {0, 10, -1, 32767}) {
        SongFile file = good;
        file.trackCount = tracks;
        faults.emplace_back("tracks " + std::to_string(tracks), file.bytes());
    }
    // The table needs (tracks + 1) x length entries, and that number must fit in 16 bits: 3 x
    // 10923 = 32769 is more than 32767.
    for (const std::int16_t length : {0, -1, 10923, 32767, -32768}) {
        SongFile file = good;
        file.songLength = length;
        faults.emplace_back("length " + std::to_string(length), file.bytes());
    }
    for (const auto& [name, bytes] : faults) {
        const Load load = loadBytes(folder, bytes, loaded);
        EXPECT_EQ(load.result, SongLoad::NotASong) << name;
        EXPECT_EQ(load.song, loaded) << name;
        EXPECT_TRUE(load.writes.empty()) << name;
    }
    SongFile largest = good;
    largest.songLength = 10922;  // 3 x 10922 = 32766 entries
    EXPECT_EQ(loadBytes(folder, largest.bytes()).result, SongLoad::Loaded);
}

TEST(SongLoader, ProgramsEveryVoiceAndStartsEveryTrackAtRow1) {
    TempFolder folder;
    SongFile file;
    file.trackCount = 3;
    // The low byte of each value is its own index, so a register write shows which voice value it
    // came from.
    for (int i = 0; i < 24; ++i) file.voiceValues.push_back(static_cast<std::int16_t>(0x100 * i + i));
    file.enabled = {1, 0, -5};
    file.songLength = 4;
    file.body = {1, 2, 3, 4};
    const Load load = loadBytes(folder, file.bytes());
    ASSERT_EQ(load.result, SongLoad::Loaded);

    std::vector<std::pair<int, int>> writes;
    for (const auto& write : load.writes) writes.emplace_back(write.reg, write.value);
    ASSERT_EQ(writes.size(), 24u);
    // Track 2 is disabled and still gets its voice: modulator mode first, carrier release last.
    EXPECT_EQ(writes[8], (std::pair<int, int>{0x21, 12}));
    EXPECT_EQ(writes[15], (std::pair<int, int>{0x84, 11}));

    EXPECT_EQ(load.song.trackCount, 3);
    EXPECT_EQ(load.song.songLength, 4);
    // Three tracks of length 4 give (3 + 1) x 4 = 16 entries, and those the body does not fill are
    // 0.
    EXPECT_EQ(load.song.eventTable, (std::vector<std::int16_t>{1, 2, 3, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    ASSERT_EQ(load.song.trackTable.size(), 3u);
    const std::int16_t enabled[] = {1, 0, -5};
    for (std::size_t c = 0; c < 3; ++c) {
        TrackState expected;
        expected.enabled = enabled[c];
        expected.position = 1;
        expected.block = 4;
        EXPECT_EQ(load.song.trackTable[c], expected);
    }
}

TEST(SongLoader, LoadingTwiceEqualsLoadingOnce) {
    TempFolder folder;
    SongFile file;
    file.body = {254, 5, 65};
    const Load once = loadBytes(folder, file.bytes());
    SongState played = once.song;
    // Traces of playing that a second load has to wipe out.
    played.trackTable[0].position = 3;
    played.trackTable[0].waiting = true;
    played.trackTable[0].stepLength = 0.5f;
    EXPECT_EQ(loadBytes(folder, file.bytes(), played).song, once.song);
}

TEST(SongLoader, EveryByteOfTheBodyIsCopiedAsFarAsTheTableReaches) {
    TempFolder folder;
    SongFile file;
    file.songLength = 2;  // 4 entries
    file.body = {65, 300};
    EXPECT_EQ(loadBytes(folder, file.bytes()).song.eventTable, (std::vector<std::int16_t>{65, 300, 0, 0}));

    file.body = {65, 300, 251};
    // A lone last byte becomes the low half of an entry whose high half is 0, which gives 7.
    file.extraBytes = "\x07";
    EXPECT_EQ(loadBytes(folder, file.bytes()).song.eventTable, (std::vector<std::int16_t>{65, 300, 251, 7}));

    // Six values for a table of four: the last two are dropped and the load still succeeds.
    file.body = {1, 2, 3, 4, 5, 6};
    file.extraBytes = "";
    EXPECT_EQ(loadBytes(folder, file.bytes()).song.eventTable, (std::vector<std::int16_t>{1, 2, 3, 4}));

    // A body of several pieces arrives whole.
    file.songLength = 3000;
    file.body.clear();
    // 5001 values make 10002 bytes and stay within 16 bits, from -9000 to 26000. Entry 5001 is the
    // first one after them and must be 0.
    for (int k = 0; k < 5001; ++k) file.body.push_back(static_cast<std::int16_t>(k * 7 - 9000));
    const SongState song = loadBytes(folder, file.bytes()).song;
    ASSERT_EQ(song.eventTable.size(), 6000u);
    EXPECT_TRUE(std::equal(file.body.begin(), file.body.end(), song.eventTable.begin()));
    EXPECT_EQ(song.eventTable[5001], 0);
}

// The game's song cut under the loader, after it took the length: every cut inside the header and
// a spread of cuts through the body load as that cut would at rest. Cuts of 0 and 1 byte, which a
// file at rest shows as missing, are no song.
TEST(SongLoader, ASongThatShrinksWhileReadCountsOnlyTheBytesThatArrived) {
    TempFolder folder;
    const std::string song = testing::gameFile("froze.qvx");
    const std::size_t header = qvx::headerBytes(qvx::trackCountIn(song));
    ASSERT_GT(song.size(), header + 200);
    std::vector<std::size_t> cuts;
    for (std::size_t kept = 0; kept < header + 8; ++kept) cuts.push_back(kept);
    // The step is odd, so the cuts fall by turns on even and odd byte counts and also split an
    // entry in half.
    for (std::size_t kept = header + 8; kept < song.size(); kept += 401) cuts.push_back(kept);
    for (const std::size_t kept : cuts) {
        SCOPED_TRACE("cut to " + std::to_string(kept) + " bytes");
        // Written whole again for every cut, since the round before shortened it.
        const std::string path = folder.write("shrinking.qvx", song);
        ShrinkingFileBackend backend(kept);
        Machine machine(backend);
        SongState shrunk;
        const SongLoad result = loadSong(machine, shrunk, path);
        const Load atRest = loadBytes(folder, song.substr(0, kept));
        EXPECT_EQ(result, kept < 2 ? SongLoad::NotASong : atRest.result);
        EXPECT_EQ(shrunk, atRest.song);
        EXPECT_EQ(backend.fmWrites(), atRest.writes);
        EXPECT_TRUE(std::filesystem::exists(path)) << "a file that was not empty at open stays";
    }
}

}  // namespace
}  // namespace froze
