#include "music/song_loader.h"

#include "flow/program.h"

namespace froze {

std::int16_t loadSong(Machine&, SongState&, const std::string&) { return 1; }

}  // namespace froze
