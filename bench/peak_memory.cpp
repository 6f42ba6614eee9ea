// Peak memory of the windowed game through its screens in every mode: the speed question (640 x
// 480), the splash (320 x 200), the main menu and a level with its music, then the credits.
#include <cstdio>

#include "backends/window/sdl_backend.h"
#include "bench_support.h"
#include "bench_window.h"
#include "game/flow/dispatcher.h"
#include "game/state/program.h"

using namespace froze;

int main() {
    std::unique_ptr<SdlBackend> backend = bench::openGameWindow("peak_memory");
    if (!backend) return 1;
    // Speed 5, splash, Begin Game, Beginner, the briefing's Enter, a few seconds of play.
    bench::ScriptedKeys keys(*backend,
                             bench::keysFromTokens({"5", "space", "enter", "enter", "enter", "right", "right", "left",
                                                    "right", "right", "left", "left", "right", "right", "right"}),
                             0.4);
    Machine machine(keys);
    Program program(machine);
    keys.afterRead = [&] {
        if (keys.scriptDone() && keys.now() > keys.lastKeyTime() + 2.0) throw ProgramEnd{0, {}};
    };
    int status = 0;
    try {
        runProgram(program);
    } catch (const ProgramEnd& end) {
        status = end.status;
        if (status != 0) std::fprintf(stderr, "peak_memory: the program failed: %s\n", end.message.c_str());
    }
    std::printf("windowed game through start-up, menu and a level: peak memory %.1f MB (ru_maxrss)\n",
                bench::peakMemoryMb());
    return status;
}
