// How late pauses end, on any system the game is built for (scripts/windows.sh bench runs it
// on Linux and under wine side by side): 100 "p20" pauses (0.1 s each) in a window through
// Machine::playMusicString, then 100 plain sleeps of the host's own to the same kind of
// deadlines. Prints the median and the worst lateness of each in milliseconds.
#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "backends/window/sdl_backend.h"
#include "host/clock.h"
#include "machine/machine.h"

using namespace froze;

namespace {

constexpr int pauses = 100;
constexpr double length = 0.1;

void print(const char* what, std::vector<double> lateness) {
    std::sort(lateness.begin(), lateness.end());
    std::printf("%-34s median %.3f ms late, worst %.3f ms\n", what, lateness[lateness.size() / 2] * 1e3,
                lateness.back() * 1e3);
}

}  // namespace

int main(int argc, char** argv) {
    const char* system = argc > 1 ? argv[1] : "this system";
    std::string error;
    std::unique_ptr<SdlBackend> backend = SdlBackend::open(OplCore::Nuked, error);
    if (!backend) {
        std::fprintf(stderr, "pause_lateness: %s\n", error.c_str());
        return 1;
    }
    Machine machine(*backend);
    machine.setScreenMode(12);
    backend->waitUntil(backend->now() + 0.3);  // the window appears first

    // Pauses in a row add up: the i-th ends at the first one's start plus i + 1 lengths.
    std::vector<double> paused;
    double deadline = backend->now();
    for (int i = 0; i < pauses; ++i) {
        // A changing picture, so that frames are presented during the pauses as in play.
        machine.drawFilledBox(0, 100, 639, 479, i % 16);
        deadline += length;
        machine.playMusicString("p20");
        paused.push_back(backend->now() - deadline);
    }
    std::vector<double> slept;
    deadline = monotonicSeconds();
    for (int i = 0; i < pauses; ++i) {
        deadline += length;
        sleepUntilMonotonic(deadline);
        slept.push_back(monotonicSeconds() - deadline);
    }
    print((std::string(system) + ", p20 pauses in a window:").c_str(), paused);
    print((std::string(system) + ", the host's own sleep:").c_str(), slept);
    return 0;
}
