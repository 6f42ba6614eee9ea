// Feeds arbitrary bytes to the song loader as a file (or, by the first byte, a name that is
// missing, a folder, a pipe or a link), plays whatever loads for a while on a stepped clock that
// crosses midnight, and checks that a loadable file prints and compiles back to itself.
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "backends/headless/virtual_clock_backend.h"
#include "fuzz_file.h"
#include "game/music/sequencer.h"
#include "game/music/song_loader.h"
#include "machine/machine.h"
#include "song_text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string path = froze::fuzz::placeInput(data, size, "song.qvx");
    froze::VirtualClockBackend backend(86390.0);
    froze::Machine machine(backend);
    froze::SongState song;
    if (froze::loadSong(machine, song, path) != froze::SongLoad::Loaded) return 0;
    // What loaded: the file itself, or what the link leads to.
    std::ifstream file(path, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(file), {}};

    // Steps of 0 to 0.15 s, taken from the file's own bytes so that the fuzzer steers them too.
    for (int call = 0; call < 3000; ++call) {
        const int hundredths = size ? data[static_cast<std::size_t>(call) % size] % 16 : 1;
        const double interval = hundredths / 100.0;
        backend.waitUntil(backend.now() + interval);
        froze::musicStep(machine, song);
    }

    const std::string text = froze::qvx::printSongText(bytes);
    if (froze::qvx::compileSongText(text) != bytes) std::abort();
    return 0;
}
