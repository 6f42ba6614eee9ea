#pragma once
#include <string>

#include "game/state/song_state.h"

namespace froze {

class Machine;

enum class SongLoad {
    Loaded,
    Missing,      // no file, or one shorter than 2 bytes (an empty one is deleted, as the game always did)
    NotASong,     // no song magic, or a header that cannot hold together
    NewerFormat,  // a format version above the newest this loader knows
};

// A song that does not load leaves the chip and `song` as they were.
SongLoad loadSong(Machine& machine, SongState& song, const std::string& fileName);

}  // namespace froze
