// The practice game in a window of a chosen size, or full screen: CPU time per second of wall
// time and peak memory, the X server's CPU time beside it when bench/on_virtual_screen.sh runs it.
//   window_cost [--fullscreen | --size WIDTHxHEIGHT] [--seconds S]
#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <unistd.h>

#include "backends/window/sdl_backend.h"
#include "bench_support.h"
#include "bench_window.h"
#include "game/flow/dispatcher.h"
#include "game/state/program.h"

using namespace froze;

namespace {

// User and system CPU seconds of another process, from /proc.
std::optional<double> processCpuSeconds(const char* pid) {
    std::ifstream file(std::string("/proc/") + pid + "/stat");
    std::string line;
    if (!std::getline(file, line)) return std::nullopt;
    const std::size_t close = line.rfind(')');
    if (close == std::string::npos) return std::nullopt;
    std::istringstream fields(line.substr(close + 2));
    std::string field;
    double user = 0.0, system = 0.0;
    for (int index = 3; fields >> field; ++index) {
        if (index == 14) user = std::stod(field);
        if (index == 15) {
            system = std::stod(field);
            return (user + system) / static_cast<double>(sysconf(_SC_CLK_TCK));
        }
    }
    return std::nullopt;
}

// The game's window: the only one the program makes.
SDL_Window* gameWindow() {
    for (Uint32 id = 1; id < 16; ++id) {
        if (SDL_Window* window = SDL_GetWindowFromID(id)) return window;
    }
    return nullptr;
}

}  // namespace

int main(int argc, char** argv) {
    bool fullscreen = false;
    int width = 0, height = 0;
    double measured = 20.0;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--fullscreen") == 0) {
            fullscreen = true;
        } else if (std::strcmp(argv[i], "--size") == 0 && i + 1 < argc &&
                   std::sscanf(argv[i + 1], "%dx%d", &width, &height) == 2) {
            ++i;
        } else if (std::strcmp(argv[i], "--seconds") == 0 && i + 1 < argc) {
            measured = std::atof(argv[++i]);
        } else {
            std::fprintf(stderr, "usage: window_cost [--fullscreen | --size WIDTHxHEIGHT] [--seconds S]\n");
            return 2;
        }
    }
    std::unique_ptr<SdlBackend> backend = bench::openGameWindow("window_cost");
    if (!backend) return 1;
    SDL_Window* window = gameWindow();
    if (window == nullptr) {
        std::fprintf(stderr, "window_cost: cannot find the game's window\n");
        return 1;
    }
    if (fullscreen)
        SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN_DESKTOP);
    else if (width > 0 && height > 0)
        SDL_SetWindowSize(window, width, height);

    // The speed question, the splash, Practice Game, the practice screen's Enter.
    bench::ScriptedKeys keys(*backend, bench::keysFromTokens({"5", "space", "down", "enter", "enter"}), 0.4);
    Machine machine(keys);
    Program program(machine);

    const char* server = std::getenv("FROZE_XSERVER_PID");
    std::optional<double> serverStart;
    const std::optional<bench::Stretch> run =
        bench::measureAfterScript("window_cost", keys, program, 2.0, measured, [&] {
            if (server) serverStart = processCpuSeconds(server);
        });
    if (!run) return 1;
    const double wall = run->wall, cpu = run->cpu;
    int shownWidth = 0, shownHeight = 0;
    SDL_GetWindowSize(window, &shownWidth, &shownHeight);
    std::printf("practice game, %dx%d %s: %.2f s CPU in %.2f s wall = %.2f%% of one core; peak memory %.1f MB",
                shownWidth, shownHeight, fullscreen ? "full screen" : "window", cpu, wall, 100.0 * cpu / wall,
                bench::peakMemoryMb());
    if (serverStart) {
        if (const std::optional<double> serverEnd = processCpuSeconds(server))
            std::printf("; X server %.2f%%", 100.0 * (*serverEnd - *serverStart) / wall);
    }
    std::printf("\n");
    return 0;
}
