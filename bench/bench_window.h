#pragma once
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "backends/window/sdl_backend.h"
#include "bench_support.h"
#include "game/flow/dispatcher.h"
#include "game/state/program.h"

namespace froze::bench {

// The game's window in the folder of its files, or nullptr after saying why not.
inline std::unique_ptr<SdlBackend> openGameWindow(const char* benchmark) {
    if (!enterGameDirectory()) return nullptr;
    std::string error;
    std::unique_ptr<SdlBackend> backend = SdlBackend::open(OplCore::Nuked, error);
    if (!backend) std::fprintf(stderr, "%s: %s\n", benchmark, error.c_str());
    return backend;
}

// Wall and CPU seconds of one stretch of the program's run.
struct Stretch {
    double wall = 0.0;
    double cpu = 0.0;
};

// Runs the program in the window until `measured` seconds of wall time have passed from the
// moment its key script has ended and `settle` seconds of program time more; `atStart` runs as
// that stretch begins. Nothing, after saying why, when the program ends before.
inline std::optional<Stretch> measureAfterScript(const char* benchmark, ScriptedKeys& keys, Program& program,
                                                 double settle, double measured,
                                                 const std::function<void()>& atStart = {}) {
    double wallStart = -1.0, cpuStart = 0.0;
    keys.afterRead = [&] {
        if (!keys.scriptDone()) return;
        const double t = monotonicSeconds();
        if (wallStart < 0.0) {
            if (keys.now() < keys.lastKeyTime() + settle) return;
            wallStart = t;
            cpuStart = cpuSeconds();
            if (atStart) atStart();
        } else if (t >= wallStart + measured) {
            throw ProgramEnd{0, {}};
        }
    };
    try {
        runProgram(program);
    } catch (const ProgramEnd& end) {
        if (wallStart < 0.0 || monotonicSeconds() < wallStart + measured) {
            std::fprintf(stderr, "%s: the program ended before the measurement (status %d: %s)\n", benchmark,
                         end.status, end.message.c_str());
            return std::nullopt;
        }
    }
    return Stretch{monotonicSeconds() - wallStart, cpuSeconds() - cpuStart};
}

}  // namespace froze::bench
