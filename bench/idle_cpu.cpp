// The main menu idling in a window for 10 s: CPU time used per second of wall time.
#include <cstdio>

#include "bench_support.h"
#include "bench_window.h"
#include "flow/dispatcher.h"
#include "base/program.h"
#include "platform/sdl/sdl_backend.h"

using namespace froze;

int main() {
    std::unique_ptr<SdlBackend> backend = bench::openGameWindow("idle_cpu");
    if (!backend) return 1;
    // The speed question, then the splash's space bar: the main menu follows.
    bench::ScriptedKeys keys(*backend, bench::keysFromTokens({"5", "space"}), 0.5);
    Machine machine(keys);
    Program program(machine);

    constexpr double settle = 1.0, measured = 10.0;
    double wallStart = -1.0, cpuStart = 0.0;
    keys.afterRead = [&] {
        if (!keys.scriptDone()) return;
        const double t = bench::monotonicSeconds();
        if (wallStart < 0.0) {
            if (keys.now() < keys.lastKeyTime() + settle) return;
            wallStart = t;
            cpuStart = bench::cpuSeconds();
        } else if (t >= wallStart + measured) {
            throw ProgramEnd{0, {}};
        }
    };
    try {
        runProgram(program);
    } catch (const ProgramEnd& end) {
        if (wallStart < 0.0 || bench::monotonicSeconds() < wallStart + measured) {
            std::fprintf(stderr, "idle_cpu: the program ended before the measurement (status %d: %s)\n",
                         end.status, end.message.c_str());
            return 1;
        }
    }
    const double wall = bench::monotonicSeconds() - wallStart;
    const double cpu = bench::cpuSeconds() - cpuStart;
    std::printf("main menu idle in a window: %.2f s CPU in %.2f s wall = %.2f%% of one core\n", cpu, wall,
                100.0 * cpu / wall);
    std::printf("peak memory: %.1f MB\n", bench::peakMemoryMb());
    return 0;
}
