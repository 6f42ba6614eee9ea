/*
 * Turns a track number counted from 1 into a slot counted from 0.
 */
#include "music/fm_chip.h"

#include "flow/program.h"

namespace froze {

int operatorSlot(int track) { return track - 1; }
void resetFmChip(Machine&) {}
void programFmVoice(Machine&, int, const FmVoice&) {}
void silenceFmChannels(Machine&, const SongState&) {}

}  // namespace froze
