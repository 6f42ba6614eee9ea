#pragma once
#include <cstdint>
#include <string>

#include "base/song_state.h"

namespace froze {

class Machine;

// 1 loaded; -1 missing or shorter than 2 bytes; -2 not a song; -3 a newer format.
std::int16_t loadSong(Machine& machine, SongState& song, const std::string& fileName);

}  // namespace froze
