/*
 * Sends FM writes and speaker tones through a WavRecorder into a temporary file, then reads that
 * file back and checks its header fields and samples. The fixture owns the stream it lends to the
 * recorder. A test calls finish() first and then read(), which closes the stream and loads the
 * bytes. Some tests cut the recording short, by a sample limit or a stop callback, and check that
 * the header still agrees with the length of the file.
 */
#include "sound/wav_recorder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "common/little_endian.h"
#include "support/sound_fixture.h"
#include "support/temp_folder.h"

namespace froze::testing {
namespace {

// Offsets count from the start of the file. The samples begin after the 44-byte header, two bytes
// each; samples() drops an odd last byte and gives nothing for a file that ends within the header.
struct WavFile {
    std::string bytes;

    std::uint32_t field(std::size_t at, std::size_t size) const { return readLittleEndian(bytes, at, size); }
    std::string tag(std::size_t at) const { return bytes.substr(at, 4); }
    std::vector<std::int16_t> samples() const {
        std::vector<std::int16_t> out;
        for (std::size_t at = 44; at + 1 < bytes.size(); at += 2) out.push_back(readInt16LittleEndian(bytes, at));
        return out;
    }
};

class WavRecorderTest : public ::testing::Test {
protected:
    // Closes the stream of a test that a failed ASSERT ended before it came to read().
    ~WavRecorderTest() override { close(); }

    WavFile read() {
        // What stdio still buffers reaches the file at the close, so closing comes before reading.
        close();
        std::ifstream in(path, std::ios::binary);
        return {std::string(std::istreambuf_iterator<char>(in), {})};
    }
    void close() {
        if (out) std::fclose(out);
        // The destructor calls close() again after read(); the null pointer keeps it from closing
        // the stream twice.
        out = nullptr;
    }

    testing::TempFolder folder{"wav"};
    std::filesystem::path path = folder.file("sound.wav");
    std::FILE* out = std::fopen(path.string().c_str(), "wb");
};

TEST_F(WavRecorderTest, HeaderDescribesMonoPcmAndItsLength) {
    WavRecorder recorder(out, OplCore::Nuked);
    ASSERT_TRUE(recorder.finish(1.5));
    const WavFile wav = read();
    // 1.5 s is 74574 samples, so the file has 44 + 149148 = 149192 bytes, and the size at offset 4
    // is 8 less, 149184.
    const std::uint32_t samples = std::lround(1.5 * Mixer::sampleRate);
    ASSERT_EQ(wav.bytes.size(), 44 + 2 * samples);
    EXPECT_EQ(wav.tag(0), "RIFF");
    EXPECT_EQ(wav.field(4, 4), 36 + 2 * samples);
    EXPECT_EQ(wav.tag(8), "WAVE");
    EXPECT_EQ(wav.tag(12), "fmt ");
    EXPECT_EQ(wav.field(16, 4), 16u);
    EXPECT_EQ(wav.field(20, 2), 1u);  // PCM
    EXPECT_EQ(wav.field(22, 2), 1u);  // mono
    EXPECT_EQ(wav.field(24, 4), 49716u);
    EXPECT_EQ(wav.field(28, 4), 2 * 49716u);
    EXPECT_EQ(wav.field(32, 2), 2u);
    EXPECT_EQ(wav.field(34, 2), 16u);
    EXPECT_EQ(wav.tag(36), "data");
    EXPECT_EQ(wav.field(40, 4), 2 * samples);
}

TEST_F(WavRecorderTest, RecordsFmAndSpeakerAtTheirProgramTimes) {
    WavRecorder recorder(out, OplCore::Mame);
    for (auto [reg, value] : sineVoice)
        recorder.fmWrite(0.1, static_cast<std::uint8_t>(reg), static_cast<std::uint8_t>(value));
    recorder.fmWrite(0.5, keyOnChannel0.first, keyOnChannel0.second);
    recorder.fmWrite(1.0, 0xB0, 0x00);
    recorder.speakerTone(1.5, 1.6, 1175.0);
    ASSERT_TRUE(recorder.finish(2.0));

    const auto samples = read().samples();
    ASSERT_EQ(samples.size(), 2u * 49716);
    auto at = [](double time) { return static_cast<std::size_t>(std::lround(time * 49716)); };
    EXPECT_LE(peak(samples, 0, at(0.5)), silence);
    // With the silence checked up to 0.5 s, this places the start of the note within 1 ms, or 50
    // samples, of its key-on.
    EXPECT_LE(firstAudible(samples, 0, 200), at(0.501));
    EXPECT_NEAR(zeroCrossingFrequency(samples, at(0.55), at(0.95), 49716), sineVoiceHz, 3.0);
    EXPECT_LE(firstAudible(samples, at(1.45), 200), at(1.501));
    // The window of 0.08 s holds 94 cycles at 1175 Hz, so one cycle more or less moves the measure
    // by 12.5 Hz; hence a wider tolerance than for the FM note, measured over 0.4 s.
    EXPECT_NEAR(zeroCrossingFrequency(samples, at(1.51), at(1.59), 49716), 1175.0, 25.0);
}

// A recording that ends early, whatever the reason, is still a whole WAV file: its header
// counts the samples it holds.
void expectWholeFileOf(const WavFile& wav, std::uint64_t samples) {
    // A failed ASSERT leaves this function but not the test that called it.
    ASSERT_EQ(wav.bytes.size(), 44 + 2 * samples);
    EXPECT_EQ(wav.field(4, 4), 36 + 2 * samples);
    EXPECT_EQ(wav.field(40, 4), 2 * samples);
}

TEST_F(WavRecorderTest, SoundBeyondTheLimitIsLeftOutAndSaidSo) {
    // 10000 samples last about 0.2 s: the key-on at 0.1 s falls inside the limit, the key-off at
    // 1.0 s past it.
    constexpr std::uint64_t limit = 10000;
    WavRecorder recorder(out, OplCore::Nuked, {}, limit);
    recorder.fmWrite(0.1, keyOnChannel0.first, keyOnChannel0.second);
    recorder.fmWrite(1.0, 0xB0, 0x00);
    EXPECT_FALSE(recorder.finish(2.0));
    EXPECT_TRUE(recorder.reachedLimit());
    EXPECT_DOUBLE_EQ(recorder.secondsKept(), static_cast<double>(limit) / Mixer::sampleRate);
    expectWholeFileOf(read(), limit);
}

// Each field of both lengths, with the hundredths cut down and not rounded up.
TEST_F(WavRecorderTest, TheLineOfALimitReachedSaysWhereTheSoundStopsAgainstTheRun) {
    // The limit comes to 149148 + 13721 = 162869 samples, about 3.27599 s, which rounding would
    // show as 3.28.
    const std::uint64_t limit = 3 * Mixer::sampleRate + Mixer::sampleRate * 276 / 1000;  // 3.276 s
    WavRecorder recorder(out, OplCore::Nuked, {}, limit);
    const double endTime = 12 * 3600 + 34 * 60 + 56.789;
    EXPECT_FALSE(recorder.finish(endTime));
    EXPECT_EQ(recorder.whereTheSoundStops(endTime), "stops at 0:00:03.27 of the run's 12:34:56.78");
    // Rounded, 59.999 s would carry into the minutes and read 0:01:00.00.
    EXPECT_EQ(recorder.whereTheSoundStops(59.999), "stops at 0:00:03.27 of the run's 0:00:59.99");
}

// The header's first size counts 36 bytes and the samples: the limit is the most it can count.
TEST_F(WavRecorderTest, TheFormatsLimitIsTheMostTheHeaderCanCount) {
    // Together the two checks allow one value, 2147483629 samples: the header then counts
    // 4294967294, and one sample more would make 4294967296, too much for its 32 bits.
    EXPECT_LE(36 + 2 * WavRecorder::formatLimitSamples, 0xFFFFFFFFu);
    EXPECT_GT(36 + 2 * (WavRecorder::formatLimitSamples + 1), 0xFFFFFFFFu);
}

// A stop asked for while a long stretch renders ends the rendering within a block, and the
// file keeps what was rendered up to then; a stretch of a block or less (a frame) is never cut.
TEST_F(WavRecorderTest, AStopEndsTheRenderingOfALongStretchAndKeepsWhatWasRendered) {
    int asked = 0;
    // The fourth call is the first to answer yes, and four blocks of 4096 samples, 16384 in all,
    // are kept out of the hour that the second write asks for.
    WavRecorder recorder(out, OplCore::Nuked, [&] { return ++asked > 3; });
    recorder.fmWrite(0.0, keyOnChannel0.first, keyOnChannel0.second);
    recorder.fmWrite(3600.0, 0xB0, 0x00);
    EXPECT_EQ(asked, 4);
    const double rendered = 4 * 4096.0 / Mixer::sampleRate;
    // The stop lasts: neither these 100 samples nor the stretch up to 7200 s adds to the file, and
    // finish() still returns true.
    recorder.renderUntil(rendered + 100.0 / Mixer::sampleRate);
    EXPECT_TRUE(recorder.finish(7200.0));
    EXPECT_FALSE(recorder.reachedLimit());
    expectWholeFileOf(read(), 4 * 4096);
    EXPECT_DOUBLE_EQ(recorder.secondsKept(), rendered);
}

// A null stream must be accepted by the constructor and by the calls after it; the failure shows
// in what finish() and valid() return.
TEST_F(WavRecorderTest, AFileThatIsNotOpenIsReported) {
    WavRecorder unopened(nullptr, OplCore::Nuked);
    unopened.fmWrite(0.1, 0xB0, 0x32);
    EXPECT_FALSE(unopened.finish(0.2));
    EXPECT_FALSE(unopened.valid());
}

}  // namespace
}  // namespace froze::testing
