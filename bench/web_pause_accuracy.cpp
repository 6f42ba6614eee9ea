// 100 "p20" pauses (0.1 s each) in the browser, through the browser backend: how far each one
// returns from its deadline. web/CMakeLists.txt builds it into a page of its own
// (build-web/bench-site/), which bench/web_figures.py opens; it prints to the console.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "backends/web/web_backend.h"
#include "machine/machine.h"

using namespace froze;

int main() {
    WebBackend backend(OplCore::Nuked);
    Machine machine(backend);
    machine.setScreenMode(12);
    backend.waitUntil(backend.now() + 0.3);  // let the page show its first frame

    constexpr int pauses = 100;
    constexpr double length = 0.1;
    // Pauses in a row add up: the i-th ends at the first one's start plus i + 1 lengths.
    std::vector<double> errors;
    double deadline = 0.0;
    for (int i = 0; i < pauses; ++i) {
        // A changing picture, so frames are drawn during the pauses as in play.
        machine.moveCursor(1, 1);
        machine.printNumber(static_cast<std::int16_t>(i));
        machine.drawFilledBox(0, 100, 639, 479, i % 16);
        if (i == 0) deadline = backend.now();
        deadline += length;
        machine.playMusicString("p20");
        errors.push_back(std::fabs(backend.now() - deadline));
    }
    std::vector<double> sorted = errors;
    std::sort(sorted.begin(), sorted.end());
    std::printf("pause accuracy: %d x p20, median error %.3f ms, worst %.3f ms\n", pauses,
                1000.0 * sorted[sorted.size() / 2], 1000.0 * sorted.back());
    backend.finish(0, nullptr);
    return 0;
}
