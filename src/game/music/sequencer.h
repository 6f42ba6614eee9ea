#pragma once
#include "game/state/song_state.h"

namespace froze {

class Machine;

// Does what is due now for every track of the song; never waits.
void musicStep(Machine& machine, SongState& song);

}  // namespace froze
