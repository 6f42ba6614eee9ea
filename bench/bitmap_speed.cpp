// Prints how long showBitmap takes for the game's 640 x 480 title picture, headless.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>

#include "pictures/show_bitmap.h"
#include "platform/machine.h"
#include "platform/virtual_clock_backend.h"

int main() {
    std::filesystem::current_path(FROZE_GAME_DIR);
    if (!std::filesystem::exists("froze.bmp")) {
        std::fprintf(stderr, "%s/froze.bmp is missing: build the game first\n", FROZE_GAME_DIR);
        return 1;
    }
    // showBitmap neither waits nor reads keys: the clock stays at 0.
    froze::VirtualClockBackend backend(0.0);
    froze::Machine machine(backend);
    machine.setScreenMode(12);
    constexpr int runs = 300;
    double total = 0, best = 1e9;
    for (int i = 0; i < runs; ++i) {
        machine.clearScreen();
        const auto start = std::chrono::steady_clock::now();
        froze::showBitmap(machine, "froze.bmp");
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        total += ms;
        best = std::min(best, ms);
    }
    std::printf("showBitmap 640x480 froze.bmp: %.3f ms mean, %.3f ms best over %d runs\n", total / runs, best, runs);
    return 0;
}
