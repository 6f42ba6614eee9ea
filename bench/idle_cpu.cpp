// The main menu idling in a window for 10 s: CPU time used per second of wall time, and how often
// the process's threads wake (voluntary context switches). Beside it, what waking 70 times a
// second costs by itself: a loop that does nothing but sleep to the frames' deadlines, for the
// same time. With an audio device: whether it closed at the silent menu, and how long a sound
// takes to open it again.
#include <sys/resource.h>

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

long voluntarySwitches() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_nvcsw;
}

bench::Stretch sleepThroughFrames() {
    const double wallStart = monotonicSeconds(), cpuStart = bench::cpuSeconds();
    for (double frame = wallStart; frame < wallStart + measuredSeconds;) {
        frame += Machine::frameSeconds;
        sleepUntilMonotonic(frame);
    }
    return bench::Stretch{monotonicSeconds() - wallStart, bench::cpuSeconds() - cpuStart};
}

// A beep at the silent menu: how long until the device plays again, and how late the beep is.
void wakeTheDevice(SdlBackend& backend) {
    const AudioDeviceKeeper* keeper = backend.audioDevice();
    if (keeper == nullptr) return;
    if (keeper->deviceState() != AudioDeviceKeeper::DeviceState::closed) {
        std::printf("audio device still open at the silent menu\n");
        return;
    }
    const std::uint64_t before = keeper->reopenings();
    const double start = monotonicSeconds();
    backend.sound().speakerTone(backend.now(), backend.now() + 0.1, 880.0);
    while (keeper->reopenings() == before && monotonicSeconds() < start + 5.0)
        sleepUntilMonotonic(monotonicSeconds() + 0.0005);
    if (keeper->reopenings() == before) {
        std::printf("audio device not open again 5 s after a beep\n");
        return;
    }
    std::printf(
        "a beep at the silent menu: device playing again after %.1f ms, the beep %.1f ms later than with it open\n",
        1000.0 * (monotonicSeconds() - start), 1000.0 * keeper->lastResumeDelay());
}

}  // namespace

int main() {
    std::unique_ptr<SdlBackend> backend = bench::openGameWindow("idle_cpu");
    if (!backend) return 1;
    // The speed question, then the splash's space bar: the main menu follows.
    bench::ScriptedKeys keys(*backend, bench::keysFromTokens({"5", "space"}), 0.5);
    Machine machine(keys);
    Program program(machine);

    long switchesAtStart = 0;
    const std::optional<bench::Stretch> idle = bench::measureAfterScript(
        "idle_cpu", keys, program, 1.0, measuredSeconds, [&] { switchesAtStart = voluntarySwitches(); });
    if (!idle) return 1;
    const long switches = voluntarySwitches() - switchesAtStart;
    std::printf("main menu idle in a window: %.2f s CPU in %.2f s wall = %.2f%% of one core\n", idle->cpu, idle->wall,
                100.0 * idle->cpu / idle->wall);
    std::printf("wakes, all threads: %ld in %.2f s = %.1f a second\n", switches, idle->wall,
                static_cast<double>(switches) / idle->wall);
    std::printf("peak memory: %.1f MB\n", bench::peakMemoryMb());
    const long baselineSwitchesAtStart = voluntarySwitches();
    const bench::Stretch sleeping = sleepThroughFrames();
    std::printf("host baseline, sleeping to 70 deadlines a second: %.2f%% of one core, %.1f wakes a second\n",
                100.0 * sleeping.cpu / sleeping.wall,
                static_cast<double>(voluntarySwitches() - baselineSwitchesAtStart) / sleeping.wall);
    wakeTheDevice(*backend);
    return 0;
}
