/*
 * Turns track numbers and voice values into FM register writes, keeping no state between calls.
 */
#include "game/music/fm_voices.h"

#include "machine/machine.h"

namespace froze {

// Slots run in groups of three that start 8 apart: track 4 gives 3 + 5 * 1 = 8, track 9 gives 8 +
// 5 * 2 = 18.
int operatorSlot(int track) {
    const int index = track - 1;
    return index + 5 * (index / 3);
}

void resetFmChip(Machine& machine) {
    for (int reg = 0x01; reg <= 0xF5; ++reg) machine.writeFmRegister(reg, 0);
}

void programFmVoice(Machine& machine, int track, const FmVoice& voice) {
    const int modulator = operatorSlot(track);
    const int carrier = modulator + 3;
    machine.writeFmRegister(0x20 + modulator, voice.modulatorModeMultiple);
    machine.writeFmRegister(0x20 + carrier, voice.carrierModeMultiple);
    machine.writeFmRegister(0x40 + modulator, voice.modulatorScaleLevel);
    machine.writeFmRegister(0x40 + carrier, voice.carrierScaleLevel);
    machine.writeFmRegister(0x60 + modulator, voice.modulatorAttackDecay);
    machine.writeFmRegister(0x60 + carrier, voice.carrierAttackDecay);
    machine.writeFmRegister(0x80 + modulator, voice.modulatorSustainRelease);
    machine.writeFmRegister(0x80 + carrier, voice.carrierSustainRelease);
}

// Zero in 0xB0 + channel clears the 0x20 key-on bit that playNote sets; the programmed voices
// stay.
void silenceFmChannels(Machine& machine, const SongState& song) {
    for (int track = 1; track <= song.trackCount; ++track) machine.writeFmRegister(0xB0 + track - 1, 0);
}

}  // namespace froze
