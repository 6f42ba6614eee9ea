/*
 * Runs the same register writes through each emulator core and judges the samples by peak level,
 * zero-crossing frequency or equality with another rendering. A note needs its voice registers
 * written first and the key-on last. Tests that compare renderings start each from a new chip, so
 * a difference can come only from the writes.
 */
#include "sound/fm_emulator.h"

#include <gtest/gtest.h>

#include "support/sound_fixture.h"

namespace froze::testing {
namespace {

class OplChipTest : public ::testing::TestWithParam<OplCore> {
protected:
    std::vector<std::int16_t> render(const std::vector<std::pair<int, int>>& writes, std::size_t frames = 12000) {
        FmEmulator chip(GetParam());
        for (auto [reg, value] : writes) chip.write(reg, value);
        std::vector<std::int16_t> out(frames);
        chip.render(out.data(), out.size());
        return out;
    }

    static std::vector<std::pair<int, int>> keyedSine(std::vector<std::pair<int, int>> before) {
        // What is passed in goes ahead of the voice, so that a waveform or enable bit is already
        // set when the key-on at the end starts the note.
        before.insert(before.end(), sineVoice.begin(), sineVoice.end());
        before.push_back(keyOnChannel0);
        return before;
    }
};

TEST_P(OplChipTest, KeyedOnNoteSoundsAtItsPitch) {
    const auto out = render(keyedSine({}), FmEmulator::sampleRate);
    EXPECT_GT(peak(out, 0, out.size()), 4000);
    EXPECT_NEAR(zeroCrossingFrequency(out, 2000, out.size(), FmEmulator::sampleRate), sineVoiceHz, 2.0);
}

// The card's output was AC-coupled: the DC level goes, but a bass note three octaves down
// (block 1, about 55 Hz) must come through as loud as the same note in block 4.
TEST_P(OplChipTest, BassNoteKeepsItsLevelThroughTheDcBlock) {
    std::vector<std::pair<int, int>> bass = sineVoice;
    // Key-on bit, block 1 and the upper frequency bits. Each block is an octave, so three blocks
    // below block 4 divide the frequency by 8.
    bass.push_back({0xB0, 0x26});
    const auto low = render(bass, FmEmulator::sampleRate);
    const auto middle = render(keyedSine({}), FmEmulator::sampleRate);
    const std::size_t settled = FmEmulator::sampleRate / 4;
    EXPECT_NEAR(zeroCrossingFrequency(low, settled, low.size(), FmEmulator::sampleRate), sineVoiceHz / 8, 1.0);
    EXPECT_GT(peak(low, settled, low.size()), 0.95 * peak(middle, settled, middle.size()));
}

TEST_P(OplChipTest, WaveformSelectNeedsBit5OfRegister1) {
    EXPECT_EQ(render(keyedSine({{0xE3, 0x01}})), render(keyedSine({})))
        << "the YM3812 ignores waveform selects while they are disabled";
    EXPECT_EQ(render(keyedSine({{0x01, 0x20}, {0x01, 0x00}, {0xE3, 0x01}})),
              render(keyedSine({{0x01, 0x20}, {0x01, 0x00}})));
    // The repeated enable write keeps the number of writes equal, leaving the waveform select as
    // the only difference.
    EXPECT_NE(render(keyedSine({{0x01, 0x20}, {0xE3, 0x01}})), render(keyedSine({{0x01, 0x20}, {0x01, 0x20}})));
}

TEST_P(OplChipTest, RegisterNumbersAreCutTo8Bits) {
    std::vector<std::pair<int, int>> highWrites;
    // For example, register 0xB0 becomes 0x1B0, which is 0xB0 again once cut to 8 bits.
    for (auto [reg, value] : keyedSine({})) highWrites.push_back({reg | 0x100, value | 0x300});
    EXPECT_EQ(render(highWrites), render(keyedSine({})));
}

TEST_P(OplChipTest, NoteAfterALongSilenceSoundsAgain) {
    FmEmulator chip(GetParam());
    for (auto [reg, value] : keyedSine({})) chip.write(reg, value);
    std::vector<std::int16_t> out(3 * FmEmulator::sampleRate);
    chip.render(out.data(), FmEmulator::sampleRate / 2);
    // Clears the key-on bit but keeps block and frequency bits, so the note fades at its own
    // pitch.
    chip.write(0xB0, 0x12);
    chip.render(out.data(), out.size());
    EXPECT_LE(peak(out, FmEmulator::sampleRate, out.size()), silence);
    chip.write(keyOnChannel0.first, keyOnChannel0.second);
    chip.render(out.data(), FmEmulator::sampleRate);
    EXPECT_GT(peak(out, 0, FmEmulator::sampleRate), 4000);
    EXPECT_NEAR(zeroCrossingFrequency(out, 2000, FmEmulator::sampleRate, FmEmulator::sampleRate), sineVoiceHz, 2.0);
}

TEST_P(OplChipTest, ResetWhileANoteSoundsSettlesToSilence) {
    FmEmulator chip(GetParam());
    for (auto [reg, value] : keyedSine({})) chip.write(reg, value);
    std::vector<std::int16_t> out(FmEmulator::sampleRate);
    chip.render(out.data(), FmEmulator::sampleRate / 4);
    // The zeros also reach the release rate and the frequency, so the output may stop at a
    // constant level instead of fading. The DC block then has to remove it, hence the half second
    // allowed below.
    for (int reg = 0x01; reg <= 0xF5; ++reg) chip.write(reg, 0);
    chip.render(out.data(), out.size());
    EXPECT_LE(peak(out, FmEmulator::sampleRate / 2, out.size()), silence);
}

// Test names must be unique within a suite, so a further core needs a name of its own here.
INSTANTIATE_TEST_SUITE_P(BothCores, OplChipTest, ::testing::Values(OplCore::Nuked, OplCore::Mame),
                         [](const auto& info) { return info.param == OplCore::Nuked ? "Nuked" : "Mame"; });

}  // namespace
}  // namespace froze::testing
