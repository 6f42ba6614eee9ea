// The main menu idling in a window for 10 s: CPU time used per second of wall time.
#include <cstdio>

#include "backends/window/sdl_backend.h"
#include "bench_support.h"
#include "bench_window.h"
#include "game/flow/dispatcher.h"
#include "game/state/program.h"

using namespace froze;

int main() {
    std::unique_ptr<SdlBackend> backend = bench::openGameWindow("idle_cpu");
    if (!backend) return 1;
    // The speed question, then the splash's space bar: the main menu follows.
    bench::ScriptedKeys keys(*backend, bench::keysFromTokens({"5", "space"}), 0.5);
    Machine machine(keys);
    Program program(machine);

    const std::optional<bench::Stretch> idle = bench::measureAfterScript("idle_cpu", keys, program, 1.0, 10.0);
    if (!idle) return 1;
    const double wall = idle->wall, cpu = idle->cpu;
    std::printf("main menu idle in a window: %.2f s CPU in %.2f s wall = %.2f%% of one core\n", cpu, wall,
                100.0 * cpu / wall);
    std::printf("peak memory: %.1f MB\n", bench::peakMemoryMb());
    return 0;
}
