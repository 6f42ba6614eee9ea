/*
 * Declares the FM voice layout and the register helpers used by the song loader and the sequencer;
 * tracks count from 1.
 */
#pragma once
#include "game/state/song_state.h"

namespace froze {

class Machine;

// Eight 16-bit values; only their low bytes reach the chip.
struct FmVoice {
    // The field order is a contract: voiceOf in the loader fills this struct by position, carrier
    // values first.
    std::int16_t carrierModeMultiple = 0;
    std::int16_t carrierScaleLevel = 0;
    std::int16_t carrierAttackDecay = 0;
    std::int16_t carrierSustainRelease = 0;
    std::int16_t modulatorModeMultiple = 0;
    std::int16_t modulatorScaleLevel = 0;
    std::int16_t modulatorAttackDecay = 0;
    std::int16_t modulatorSustainRelease = 0;
};

int operatorSlot(int track);
void resetFmChip(Machine& machine);
void programFmVoice(Machine& machine, int track, const FmVoice& voice);
void silenceFmChannels(Machine& machine, const SongState& song);

}  // namespace froze
