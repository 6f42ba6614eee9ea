/*
 * Checks the register writes that the FM chip helpers send. Each test puts a fresh FakeBackend
 * under a Machine, runs a helper and compares the recorded register and value pairs, so both the
 * order and the number of writes count.
 */
#include <gtest/gtest.h>

#include "game/music/fm_voices.h"
#include "machine/machine.h"
#include "support/fake_backend.h"
#include "support/song_fixture.h"

namespace froze {
namespace {

using testing::FakeBackend;

std::vector<std::pair<int, int>> writesOf(const FakeBackend& backend) {
    std::vector<std::pair<int, int>> writes;
    for (const auto& write : backend.fmWrites()) writes.emplace_back(write.reg, write.value);
    return writes;
}

TEST(FmChip, ResetClearsRegisters1To0xF5InOrderButNotRegister0) {
    FakeBackend backend;
    Machine machine(backend);
    resetFmChip(machine);
    std::vector<std::pair<int, int>> expected;
    for (int reg = 1; reg <= 0xF5; ++reg) expected.emplace_back(reg, 0);
    EXPECT_EQ(writesOf(backend), expected);
}

TEST(FmChip, OnlyTheLowByteOfAValueIsSent) {
    FakeBackend backend;
    Machine machine(backend);
    // The register number is cut to its low byte as well: 0x1A0 arrives as 0xA0.
    machine.writeFmRegister(0x1A0, 0x142);
    EXPECT_EQ(writesOf(backend), (std::vector<std::pair<int, int>>{{0xA0, 0x42}}));
}

TEST(FmChip, VoiceGoesToTheTracksOperatorSlotsModulatorFirst) {
    // The first four values belong to the carrier and the last four to the modulator. The high
    // byte of 0x1C1 and 0x1D1 must not reach the chip.
    const FmVoice voice{0x1C1, 0xC2, 0xC3, 0xC4, 0x1D1, 0xD2, 0xD3, 0xD4};
    struct Case {
        int track;
        std::vector<int> registers;
    };
    // Registers come in pairs, the modulator's and then the carrier's three above it: track 9 has
    // offset 0x12, so 0x20 + 0x12 = 0x32, then 0x35.
    for (const Case& c : {Case{1, {0x20, 0x23, 0x40, 0x43, 0x60, 0x63, 0x80, 0x83}},
                          Case{4, {0x28, 0x2B, 0x48, 0x4B, 0x68, 0x6B, 0x88, 0x8B}},
                          Case{7, {0x30, 0x33, 0x50, 0x53, 0x70, 0x73, 0x90, 0x93}},
                          Case{9, {0x32, 0x35, 0x52, 0x55, 0x72, 0x75, 0x92, 0x95}}}) {
        FakeBackend backend;
        Machine machine(backend);
        programFmVoice(machine, c.track, voice);
        const std::vector<int> values{0xD1, 0xC1, 0xD2, 0xC2, 0xD3, 0xC3, 0xD4, 0xC4};
        std::vector<std::pair<int, int>> expected;
        for (std::size_t i = 0; i < 8; ++i) expected.emplace_back(c.registers[i], values[i]);
        EXPECT_EQ(writesOf(backend), expected) << "track " << c.track;
    }
}

TEST(FmChip, SilenceKeysOffExactlyTheSongsChannels) {
    FakeBackend backend;
    Machine machine(backend);
    // A default SongState has no tracks, so nothing may be written.
    silenceFmChannels(machine, SongState{});
    EXPECT_TRUE(backend.fmWrites().empty());
    silenceFmChannels(machine, testing::songOf(6, 10, {}));
    EXPECT_EQ(writesOf(backend),
              (std::vector<std::pair<int, int>>{{0xB0, 0}, {0xB1, 0}, {0xB2, 0}, {0xB3, 0}, {0xB4, 0}, {0xB5, 0}}));
}

}  // namespace
}  // namespace froze
