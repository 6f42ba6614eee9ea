// A whole eight-level Beginner game played in-process on a virtual clock, catching every flake,
// with the game's song playing when it is there. Prints how many times faster than real time it
// runs (program time over CPU time).
#include <cstdio>

#include "bench_support.h"
#include "game/music/song_loader.h"
#include "game/play/play_level.h"
#include "game/screens/start_level.h"
#include "game/state/program.h"

using namespace froze;

int main() {
    VirtualClockBackend backend;
    Machine machine(backend);
    Program program(machine);
    // Steers the target under each flake from the game state; otherwise presses Enter, which
    // answers a briefing and counts as no key during play.
    backend.typeKeys = [&](KeyInput& keys, bool) {
        if (!keys.empty()) return;
        const GameState& game = program.game;
        const float wanted = 5.0f * game.flakeSlot;
        if (game.flakeSlot >= 2 && game.targetColumn < wanted)
            keys.push(extendedKey(scan::right));
        else if (game.flakeSlot >= 2 && game.targetColumn > wanted)
            keys.push(extendedKey(scan::left));
        else
            keys.push("\r");
    };
    machine.setScreenMode(12);
    const bool withSong =
        bench::enterGameDirectory() && loadSong(machine, program.song, "froze.qvx") == SongLoad::Loaded;
    program.settings.speedSetting = 8.0f;
    program.settings.difficulty = 1.0f;
    program.settings.levelNumber = 1;

    const double cpuStart = bench::cpuSeconds();
    Destination next = Destination::StartLevel;
    while (next == Destination::StartLevel || next == Destination::PlayLevel)
        next = next == Destination::StartLevel ? startLevel(program) : playLevel(program);
    const double cpu = bench::cpuSeconds() - cpuStart;

    const bool won = next == Destination::WinScreen;
    std::printf("game_speed: eight Beginner levels %s (%s), program time %.1f s, CPU time %.3f s, %.0f x real time\n",
                won ? "won" : "NOT won", withSong ? "with the song" : "no song", backend.now(), cpu,
                backend.now() / cpu);
    return won ? 0 : 1;
}
