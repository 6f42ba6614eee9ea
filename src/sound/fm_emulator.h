#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>

class Copl;

namespace froze {

enum class OplCore { Nuked, Mame };

// An emulated YM3812. Both cores can do more than that chip (the Nuked core is an OPL3, the MAME
// one a dual OPL2), so register numbers are cut to 8 bits and waveform selects (0xE0-0xF5) are
// dropped while bit 5 of register 0x01 is clear, as the YM3812 ignores them then.
class FmEmulator {
public:
    static constexpr int sampleRate = 49716;

    explicit FmEmulator(OplCore core);
    ~FmEmulator();
    FmEmulator(const FmEmulator&) = delete;
    FmEmulator& operator=(const FmEmulator&) = delete;

    void write(int reg, int value);
    // The next `frames` mono samples.
    void render(std::int16_t* out, std::size_t frames);
    // Every channel keyed off and silent for a second: the chip stays silent until the next write.
    bool resting() const;

private:
    void emulate(std::int16_t* out, std::size_t frames);

    OplCore core_;
    std::unique_ptr<Copl> emulator_;
    bool waveformSelectEnabled_ = false;
    // A resting chip is not emulated: the menus then cost no emulation at all.
    unsigned keyedOnChannels_ = 0;
    std::size_t silentFrames_ = 0;
    // The card's output was AC-coupled: a chip reset with notes sounding freezes their envelopes
    // and leaves a constant level, which the card never passed on.
    double dcBlockInput_ = 0.0;
    double dcBlockOutput_ = 0.0;
};

}  // namespace froze
