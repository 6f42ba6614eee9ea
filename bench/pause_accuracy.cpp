// 100 "p20" pauses (0.1 s each) in a window: how far each one's length is from 100 ms.
#include <cmath>
#include <cstdio>

#include "backends/window/sdl_backend.h"
#include "bench_support.h"
#include "bench_window.h"
#include "machine/machine.h"

using namespace froze;

namespace {

// The host's own wake-up precision, for comparison: plain absolute sleeps to the same deadlines.
double worstPlainSleepError(int count, double length) {
    double deadline = bench::monotonicSeconds();
    double worst = 0.0;
    for (int i = 0; i < count; ++i) {
        deadline += length;
        timespec until{};
        until.tv_sec = static_cast<time_t>(deadline);
        until.tv_nsec = static_cast<long>((deadline - static_cast<double>(until.tv_sec)) * 1e9);
        clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr);
        worst = std::max(worst, std::fabs(bench::monotonicSeconds() - deadline));
    }
    return worst;
}

}  // namespace

int main() {
    std::unique_ptr<SdlBackend> backend = bench::openGameWindow("pause_accuracy");
    if (!backend) return 1;
    Machine machine(*backend);
    machine.setScreenMode(12);
    backend->waitUntil(backend->now() + 0.3);  // let the window appear first

    constexpr int pauses = 100;
    constexpr double length = 0.1;
    // Pauses in a row add up: the i-th ends at the first one's start plus i + 1 lengths. Its
    // error is how far from that moment it returned.
    std::vector<double> errors;
    std::vector<double> absoluteErrors;
    const double cpuBefore = bench::cpuSeconds();
    const double wallBefore = backend->now();
    double deadline = 0.0;
    for (int i = 0; i < pauses; ++i) {
        // A changing picture, so frames are presented during the pauses as in play.
        machine.moveCursor(1, 1);
        machine.printNumber(static_cast<std::int16_t>(i));
        machine.drawFilledBox(0, 100, 639, 479, i % 16);
        if (i == 0) deadline = backend->now();
        deadline += length;
        machine.playMusicString("p20");
        const double error = backend->now() - deadline;
        errors.push_back(error);
        absoluteErrors.push_back(std::fabs(error));
    }
    const double wall = backend->now() - wallBefore;
    const double cpu = bench::cpuSeconds() - cpuBefore;
    double worst = 0.0;
    for (const double e : absoluteErrors) worst = std::max(worst, e);
    std::printf("pauses: %d x p20 (%.0f ms each), windowed\n", pauses, length * 1000.0);
    std::printf("median error: %.3f ms (signed %+.3f ms)\n", bench::median(absoluteErrors) * 1000.0,
                bench::median(errors) * 1000.0);
    std::printf("worst error: %.3f ms\n", worst * 1000.0);
    std::printf("total: %.4f s for %.1f s of pauses, CPU %.1f%% of one core\n", wall, pauses * length,
                100.0 * cpu / wall);
    std::printf("peak memory: %.1f MB\n", bench::peakMemoryMb());
    std::printf("host baseline, %d plain clock_nanosleep calls to the same deadlines: worst error %.3f ms\n", pauses,
                worstPlainSleepError(pauses, length) * 1000.0);
    return 0;
}
