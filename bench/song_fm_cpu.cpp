// Time the FM emulation takes while the game's own song plays: the song file through the game's
// song code, its register writes rendered by the mixer in audio-callback-sized blocks. Built
// natively with the other benchmarks and for WebAssembly by web/CMakeLists.txt, so that the two
// figures compare: ./song_fm_cpu [SONG] (the game's froze.qvx by default).
#include <chrono>
#include <cstdint>
#include <cmath>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "backends/headless/virtual_clock_backend.h"
#include "game/music/sequencer.h"
#include "game/music/song_loader.h"
#include "game/state/song_state.h"
#include "machine/machine.h"
#include "sound/mixer.h"

namespace {

using froze::Mixer;
using froze::OplCore;

constexpr double audioSeconds = 60.0;
constexpr std::size_t blockFrames = 1024;
// The game polls its song between flake steps; a millisecond is finer than any of its steps.
constexpr double pollSeconds = 0.001;

struct Result {
    double seconds = 0.0;
    double rms = 0.0;
};

Result measure(OplCore core, const std::string& song) {
    Mixer mixer(core);
    froze::VirtualClockBackend backend(12 * 3600.0, &mixer);
    froze::Machine machine(backend);
    froze::SongState state;
    if (froze::loadSong(machine, state, song) != froze::SongLoad::Loaded) {
        std::fprintf(stderr, "cannot load the song %s\n", song.c_str());
        return {};
    }
    std::vector<std::int16_t> block(blockFrames);
    const auto totalFrames = static_cast<std::uint64_t>(audioSeconds * Mixer::sampleRate);
    double squares = 0.0;
    const auto start = std::chrono::steady_clock::now();
    while (mixer.renderedFrames() < totalFrames) {
        // The program runs a little ahead of the audio, as it does with a sound device.
        const double horizon = static_cast<double>(mixer.renderedFrames() + blockFrames) / Mixer::sampleRate;
        while (backend.now() < horizon) {
            froze::musicStep(machine, state);
            backend.waitUntil(backend.now() + pollSeconds);
        }
        mixer.render(block.data(), block.size());
        for (const std::int16_t sample : block) squares += static_cast<double>(sample) * sample;
    }
    const std::chrono::duration<double> spent = std::chrono::steady_clock::now() - start;
    return {spent.count(), std::sqrt(squares / static_cast<double>(totalFrames))};
}

}  // namespace

int main(int argc, char** argv) {
#ifdef FROZE_GAME_DIR
    const std::string song = argc > 1 ? argv[1] : FROZE_GAME_DIR "/froze.qvx";
#else
    const std::string song = argc > 1 ? argv[1] : "froze.qvx";
#endif
    std::printf("the game's song %s, %.0f s of audio at %d Hz, blocks of %zu frames\n", song.c_str(), audioSeconds,
                Mixer::sampleRate, blockFrames);
    for (auto [core, name] : {std::pair{OplCore::Nuked, "nuked"}, std::pair{OplCore::Mame, "mame"}}) {
        const Result result = measure(core, song);
        std::printf("%-6s %6.3f s  %5.2f %% of one core  (output RMS %.0f)\n", name, result.seconds,
                    100.0 * result.seconds / audioSeconds, result.rms);
    }
}
