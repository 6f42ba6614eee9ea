/*
 * Filters register writes down to what a YM3812 would accept, passes them to the chosen AdPlug
 * core and turns that core's output into mono samples with any constant level removed. Writes also
 * track which channels are keyed on, and rendering counts the silence at the end of its output;
 * together these decide when the core can be left idle. Nothing here locks, so calls to write and
 * render must not overlap.
 */
#include "sound/fm_emulator.h"

#include <adplug/emuopl.h>
#include <adplug/nemuopl.h>

#include <algorithm>
#include <array>
#include <cmath>

namespace froze {

namespace {

constexpr int waveformEnableRegister = 0x01;
constexpr int waveformEnableBit = 0x20;
constexpr int firstWaveformRegister = 0xE0;
constexpr int lastWaveformRegister = 0xF5;
constexpr int firstKeyOnRegister = 0xB0;
constexpr int lastKeyOnRegister = 0xB8;
constexpr int keyOnBit = 0x20;
constexpr std::size_t restAfterSilentFrames = FmEmulator::sampleRate;
constexpr int silentLevel = 4;

// A first-order high-pass at about 5 Hz.
constexpr double dcBlockPole = 1.0 - 2.0 * 3.14159265358979 * 5.0 / FmEmulator::sampleRate;

bool isSilent(std::int16_t sample) { return sample >= -silentLevel && sample <= silentLevel; }

// The MAME core is set to 16-bit mono, which lets emulate() have it write straight into the
// caller's buffer.
std::unique_ptr<Copl> makeEmulator(OplCore core) {
    if (core == OplCore::Mame) {
        auto mame = std::make_unique<CEmuopl>(FmEmulator::sampleRate, true, false);
        mame->settype(Copl::TYPE_OPL2);
        return mame;
    }
    return std::make_unique<CNemuopl>(FmEmulator::sampleRate);
}

}  // namespace

FmEmulator::FmEmulator(OplCore core) : core_(core), emulator_(makeEmulator(core)) { emulator_->init(); }

// Defined here because the header only declares Copl, and unique_ptr needs the complete type to
// delete it.
FmEmulator::~FmEmulator() = default;

void FmEmulator::write(int reg, int value) {
    reg &= 0xFF;
    value &= 0xFF;
    if (reg == waveformEnableRegister) waveformSelectEnabled_ = (value & waveformEnableBit) != 0;
    if (reg >= firstWaveformRegister && reg <= lastWaveformRegister && !waveformSelectEnabled_) return;
    if (reg >= firstKeyOnRegister && reg <= lastKeyOnRegister) {
        // One bit per channel: 0x31 written to 0xB3 sets bit 3, 0x11 clears it.
        const unsigned channel = 1u << (reg - firstKeyOnRegister);
        keyedOnChannels_ = (value & keyOnBit) ? (keyedOnChannels_ | channel) : (keyedOnChannels_ & ~channel);
    }
    // Even a key-off restarts the count, while a dropped waveform select has returned above and
    // leaves a rest undisturbed.
    silentFrames_ = 0;
    emulator_->write(reg, value);
}

bool FmEmulator::resting() const { return keyedOnChannels_ == 0 && silentFrames_ >= restAfterSilentFrames; }

void FmEmulator::render(std::int16_t* out, std::size_t frames) {
    if (resting()) {
        std::fill(out, out + frames, std::int16_t{0});
        return;
    }
    emulate(out, frames);
    for (std::size_t i = 0; i < frames; ++i) {
        const double input = out[i];
        // A steady input cancels out and the output decays: a step from 0 to 1000 gives 1000, then
        // about 999.4. The unrounded value is carried over.
        dcBlockOutput_ = input - dcBlockInput_ + dcBlockPole * dcBlockOutput_;
        dcBlockInput_ = input;
        out[i] = static_cast<std::int16_t>(std::clamp(std::lround(dcBlockOutput_), -32768L, 32767L));
    }
    std::size_t silentTail = 0;
    while (silentTail < frames && isSilent(out[frames - 1 - silentTail])) ++silentTail;
    // 512 silent frames add 512; a loud sample at index 411 of 512 restarts the count at 100.
    silentFrames_ = (silentTail == frames) ? silentFrames_ + frames : silentTail;
}

void FmEmulator::emulate(std::int16_t* out, std::size_t frames) {
    if (core_ == OplCore::Mame) {
        while (frames > 0) {
            const int chunk = static_cast<int>(std::min<std::size_t>(frames, 1 << 16));
            emulator_->update(out, chunk);
            out += chunk;
            frames -= static_cast<std::size_t>(chunk);
        }
        return;
    }
    // The Nuked core renders stereo (in OPL2 mode both sides carry the same voices) at half the
    // MAME core's level; doubling it lets the choice of core leave the loudness alone.
    constexpr std::size_t chunkFrames = 512;
    std::array<short, 2 * chunkFrames> stereo;
    while (frames > 0) {
        const std::size_t chunk = std::min(frames, chunkFrames);
        emulator_->update(stereo.data(), static_cast<int>(chunk));
        for (std::size_t i = 0; i < chunk; ++i)
            out[i] = static_cast<std::int16_t>(std::clamp(2 * stereo[2 * i], -32768, 32767));
        out += chunk;
        frames -= chunk;
    }
}

}  // namespace froze
