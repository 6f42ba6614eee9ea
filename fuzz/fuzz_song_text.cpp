// Feeds arbitrary text to the song-source compiler. A source is either refused with a
// SongTextError or compiles; what compiles must print as a source that compiles to the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "song_text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string bytes;
    try {
        bytes = froze::qvx::compileSongText(std::string_view(reinterpret_cast<const char*>(data), size));
    } catch (const froze::qvx::SongTextError&) {
        return 0;
    }
    if (froze::qvx::compileSongText(froze::qvx::printSongText(bytes)) != bytes) std::abort();
    return 0;
}
