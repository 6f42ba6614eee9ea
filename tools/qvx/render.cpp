/*
 * Plays a song on a machine with a virtual clock and records the sound into a WAV file. Recorder,
 * backend and machine are each built on the one before; the chip is reset, the song loaded, and
 * then waiting and sequencer steps alternate until the time is up. Each failure ends the run with
 * a message.
 */
#include "render.h"

#include <cstdio>
#include <filesystem>
#include <memory>

#include "backends/headless/virtual_clock_backend.h"
#include "game/music/fm_voices.h"
#include "game/music/sequencer.h"
#include "game/music/song_loader.h"
#include "machine/machine.h"
#include "sound/wav_recorder.h"

namespace froze::qvx {

std::string renderSong(const std::string& songPath, const std::string& wavPath, double seconds, double stepsPerSecond) {
    // Loading deletes an empty file, as the game does; a tool must leave the user's file alone.
    std::error_code error;
    if (!std::filesystem::is_regular_file(songPath, error)) return songPath + ": no such file";
    if (std::filesystem::file_size(songPath, error) < 2) return songPath + ": not a song file (too short)";

    // Closes the file on the early returns below.
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> wav(std::fopen(wavPath.c_str(), "wb"), &std::fclose);
    WavRecorder recorder(wav.get(), OplCore::Nuked);
    VirtualClockBackend backend(12 * 3600.0, &recorder);
    Machine machine(backend);
    SongState song;
    resetFmChip(machine);
    switch (loadSong(machine, song, songPath)) {
        case SongLoad::Missing: return songPath + ": cannot be read";
        case SongLoad::NotASong: return songPath + ": not a song file";
        case SongLoad::NewerFormat: return songPath + ": a newer song format than 1.1";
        case SongLoad::Loaded: break;
    }
    // Step 0 counts too: 90 seconds at 70 steps a second give steps 0 to 6300, the last at second
    // 90.
    const long steps = static_cast<long>(seconds * stepsPerSecond);
    for (long k = 0; k <= steps; ++k) {
        // The time comes from k rather than from adding up intervals, so rounding errors do not
        // pile up.
        backend.waitUntil(static_cast<double>(k) / stepsPerSecond);
        musicStep(machine, song);
    }
    // The recorder must finish before its file is closed. release() hands the file over, so that
    // fclose runs once and its result can be checked.
    if (!recorder.finish(seconds) || std::fclose(wav.release()) != 0) return wavPath + ": cannot be written";
    return {};
}

}  // namespace froze::qvx
