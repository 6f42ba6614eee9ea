// The main menu idling in a window for 10 s: CPU time used per second of wall time. Beside it,
// what waking 70 times a second costs by itself: a loop that does nothing but sleep to the
// frames' deadlines, for the same time.
#include <cstdio>

#include "backends/window/sdl_backend.h"
#include "bench_support.h"
#include "bench_window.h"
#include "game/flow/dispatcher.h"
#include "game/state/program.h"
#include "host/clock.h"

using namespace froze;

namespace {

constexpr double measuredSeconds = 10.0;

bench::Stretch sleepThroughFrames() {
    const double wallStart = monotonicSeconds(), cpuStart = bench::cpuSeconds();
    for (double frame = wallStart; frame < wallStart + measuredSeconds;) {
        frame += Machine::frameSeconds;
        sleepUntilMonotonic(frame);
    }
    return bench::Stretch{monotonicSeconds() - wallStart, bench::cpuSeconds() - cpuStart};
}

}  // namespace

int main() {
    std::unique_ptr<SdlBackend> backend = bench::openGameWindow("idle_cpu");
    if (!backend) return 1;
    // The speed question, then the splash's space bar: the main menu follows.
    bench::ScriptedKeys keys(*backend, bench::keysFromTokens({"5", "space"}), 0.5);
    Machine machine(keys);
    Program program(machine);

    const std::optional<bench::Stretch> idle =
        bench::measureAfterScript("idle_cpu", keys, program, 1.0, measuredSeconds);
    if (!idle) return 1;
    std::printf("main menu idle in a window: %.2f s CPU in %.2f s wall = %.2f%% of one core\n", idle->cpu, idle->wall,
                100.0 * idle->cpu / idle->wall);
    std::printf("peak memory: %.1f MB\n", bench::peakMemoryMb());
    const bench::Stretch sleeping = sleepThroughFrames();
    std::printf("host baseline, sleeping to 70 deadlines a second: %.2f%% of one core\n",
                100.0 * sleeping.cpu / sleeping.wall);
    return 0;
}
