/*
 * Checks both directions between binary song files and their text form. Files built with SongFile
 * are printed and compiled again and must come back byte for byte, a handwritten source must
 * compile to the exact entries expected, and broken input must raise SongTextError. Each test
 * builds its own input, so they share no state.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "song_text.h"
#include "support/song_fixture.h"

namespace froze {
namespace {

using qvx::compileSongText;
using qvx::printSongText;
using qvx::SongTextError;
using testing::SongFile;

TEST(SongText, PrintingAndCompilingGivesTheSameFileBack) {
    std::vector<SongFile> files(7);
    files[0].body = {253, 25, 254, 4,  255, 25, 255, 25, 255, 25,  17, 68, 18, 69, 70, 20,
                     71,  21, 65,  15, 66,  67, 67,  67, 67,  255, 50, 0,  0,  0,  251};
    files[1].trackCount = 3;  // a last row that stops after track 2, and an odd last byte
    files[1].body = {254, 4, 252, 301, 255, 300, 65, 15, 253};
    files[1].extraBytes = "\x81";
    files[2].trackCount = 9;  // voices with high bytes, odd enabled flags, a body longer than the table
    // Eight values for each of the nine tracks. From i = 63 on the result passes 32767 and the
    // cast wraps it, 32811 becoming -32725.
    for (int i = 0; i < 72; ++i) files[2].voiceValues.push_back(static_cast<std::int16_t>(i * 997 - 30000));
    files[2].enabled = {0, 1, 2, -1, 32767};
    files[2].songLength = 1;
    for (int k = 0; k < 40; ++k) files[2].body.push_back(static_cast<std::int16_t>(k * 1601 - 32768));
    files[3].version = std::numeric_limits<float>::quiet_NaN();
    files[3].body = {254};  // a command without a row below it
    files[4].version = -0.0f;
    files[5].version = std::nextafter(1.1f, 2.0f);
    files[5].body = {252, -32768, 253, 32767, 0, 0};
    files[6].trackCount = 2;
    files[6].version = 3.0e-39f;
    files[6].body = {0, 0, 0, 0};
    for (const SongFile& file : files) {
        const std::string bytes = file.bytes();
        const std::string text = printSongText(bytes);
        // Compared as bytes, because as floats a NaN would differ from itself and -0.0 would pass
        // for 0.0.
        EXPECT_EQ(compileSongText(text), bytes) << text;
    }
}

TEST(SongText, ASourceCompilesToItsEntries) {
    const std::string source = R"(; a short tune
version 1.0
track melody
voice carrier 0x21 0 0xF2 0x154 modulator 1 0x1A 242 0x53
step 25 block 4 r | c# d  eb e | [f f#]*2 g*2 - rest 50 wave 1
end
track bass
enabled off
block 3 a
)";
    SongFile expected;
    expected.version = 1.0f;
    expected.trackCount = 2;
    expected.voiceValues = {0x21, 0, 0xF2, 0x154, 1, 0x1A, 242, 0x53};
    // Natural notes are stored as the code of their capital letter, d as 68; c# is 17 and eb 18. A
    // bare r lasts one step, 255 25, while rest 50 brings its own length, and wave 1 becomes 301.
    expected.enabled = {1, 0};
    const std::vector<std::int16_t> melody{253, 25, 254, 4,  255, 25, 17,  68, 18,  69,  70,
                                           20,  70, 20,  71, 71,  0,  255, 50, 252, 301, 251};
    const std::vector<std::int16_t> bass{254, 3, 65};
    // The body runs row by row, one value from each track, so the shorter bass is filled with 0
    // down to the melody's 22 rows.
    for (std::size_t row = 0; row < melody.size(); ++row) {
        expected.body.push_back(melody[row]);
        expected.body.push_back(row < bass.size() ? bass[row] : 0);
    }
    // Every row stays before the point where the tracks go back to row 1: 2 x 43 < 3 x 29.
    expected.songLength = 29;
    // 43 is the index of the last of the 44 body values; a length of 28 would give only 84 against
    // 86.
    EXPECT_EQ(compileSongText(source), expected.bytes());
}

TEST(SongText, FaultsNameTheirLine) {
    struct Case {
        std::string source;
        int line;
        std::string words;
    };
    const std::vector<Case> cases{
        {"track\nc d h", 2, "unknown word 'h'"},
        {"c d", 1, "before the first 'track'"},
        {"track\nstep", 2, "needs a number"},
        {"track\n\nstep 40000", 3, "from -32768 to 32767"},
        {"track\n[c d\n", 2, "without a ']'"},
        {"track\nc ]*2", 2, "without a '['"},
        {"track\nvoice carrier 1 2 3 modulator 1 2 3 4", 2, "a voice reads"},
        {"track\nenabled maybe", 2, "'enabled'"},
        {"version 1.1\nversion 1.0\ntrack", 2, "twice"},
        {"track\nlength 20000", 2, "at most 32767"},
        {"track\ntrack\nentries 3\nc d", 3, "does not fit"},
        {"", 1, "no 'track'"},
        {"track\n" + std::string(100000, '['), 2, "nest at most 64"},
        {std::string(10, '\n') + "track\ntrack\ntrack\ntrack\ntrack\ntrack\ntrack\ntrack\ntrack\ntrack", 20,
         "at most 9 tracks"},
    };
    for (const Case& c : cases) {
        try {
            compileSongText(c.source);
            ADD_FAILURE() << "compiled: " << c.source;
        } catch (const SongTextError& error) {
            EXPECT_EQ(error.line(), c.line) << c.source;
            EXPECT_NE(std::string(error.what()).find(c.words), std::string::npos) << error.what();
        }
    }
    EXPECT_THROW(printSongText("Qorvix\x01"), SongTextError);
    EXPECT_THROW(printSongText("RIFF"), SongTextError);
}

}  // namespace
}  // namespace froze
