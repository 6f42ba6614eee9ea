// Feeds arbitrary bytes to the song loader as a file, plays whatever loads for a while on a
// stepped clock that crosses midnight, and checks that a loadable file prints and compiles back
// to itself.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "music/sequencer.h"
#include "music/song_loader.h"
#include "song_text.h"
#include "platform/machine.h"
#include "platform/virtual_clock_backend.h"

namespace {

const std::string& songPath() {
    static const std::string path = "/tmp/froze_fuzz_song_" + std::to_string(getpid()) + ".qvx";
    return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    if (std::FILE* file = std::fopen(songPath().c_str(), "wb")) {
        std::fwrite(bytes.data(), 1, bytes.size(), file);
        std::fclose(file);
    }
    froze::VirtualClockBackend backend(86390.0);
    froze::Machine machine(backend);
    froze::SongState song;
    if (froze::loadSong(machine, song, songPath()) != froze::SongLoad::Loaded) return 0;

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
