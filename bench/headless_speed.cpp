// CPU cost of the program itself in headless mode (virtual clock): 1000 passes of the main menu
// and 1000 "p20" pauses; then an hour of program time left alone at each screen that waits for
// a key.
#include <algorithm>
#include <cstdio>
#include <string>

#include "backends/headless/headless_backend.h"
#include "bench_support.h"
#include "game/flow/dispatcher.h"
#include "game/state/program.h"
#include "sound/discarding_sound_sink.h"

using namespace froze;

namespace {

constexpr int menuPasses = 1000;
constexpr int pauses = 1000;

DiscardingSoundSink silence;

HeadlessBackend makeHeadless(std::string_view script) {
    return HeadlessBackend(VirtualClock::noon, KeyScriptPlayer(KeyScript::fromText(script), stdout, "."), silence);
}

// Seconds of CPU for the menu passes; negative when the menu was not reached.
double mainMenuPasses() {
    // The speed question and the splash, then the main menu for longer than the passes take.
    HeadlessBackend headless = makeHeadless("5 space wait:60");
    bench::ScriptedKeys counter(headless, {}, 0.0);
    Machine machine(counter);
    Program program(machine);
    bool splashSeen = false;
    int passes = 0;
    double lastPassTime = -1.0;
    double cpuStart = -1.0;
    // Each pass of the menu moves program time on by one frame and reads the keyboard twice at
    // most, before and after its frame wait; a new program time is a new pass.
    counter.afterRead = [&] {
        const int mode = machine.screen().mode();
        if (mode == 13) splashSeen = true;
        if (!splashSeen || mode != 12) return;
        if (cpuStart < 0.0) cpuStart = bench::cpuSeconds();
        if (counter.now() == lastPassTime) return;
        lastPassTime = counter.now();
        if (++passes > menuPasses) throw ProgramEnd{0, {}};
    };
    try {
        runProgram(program);
    } catch (const ProgramEnd& end) {
        if (passes <= menuPasses) {
            std::fprintf(stderr, "headless_speed: the program ended early (status %d: %s)\n", end.status,
                         end.message.c_str());
            return -1.0;
        }
    }
    return bench::cpuSeconds() - cpuStart;
}

double pausePlaying(double& programSeconds) {
    HeadlessBackend headless = makeHeadless("");
    Machine machine(headless);
    const double cpuStart = bench::cpuSeconds();
    for (int i = 0; i < pauses; ++i) machine.playMusicString("p20");
    programSeconds = headless.now();
    return bench::cpuSeconds() - cpuStart;
}

struct IdleScreen {
    const char* name;
    const char* keys;  // from the start to the screen
};

// CPU seconds for an hour of program time at the screen that `keys` lead to.
double idleHour(const IdleScreen& screen, double& programSeconds) {
    HeadlessBackend headless = makeHeadless(std::string(screen.keys) + " wait:3600");
    Machine machine(headless);
    Program program(machine);
    const double cpuStart = bench::cpuSeconds();
    runToEnd(program);
    programSeconds = headless.now();
    return bench::cpuSeconds() - cpuStart;
}

void idleHours() {
    const IdleScreen screens[] = {
        {"speed question", ""},
        {"splash", "5"},
        {"main menu", "5 space"},
        {"difficulty menu", "5 space enter"},
        {"practice menu", "5 space down enter"},
        {"credits", "5 space down down enter"},
        {"briefing", "5 space enter enter"},
        {"practice game", "5 space down enter enter"},
    };
    double worst = 0.0;
    for (const IdleScreen& screen : screens) {
        double programSeconds = 0.0;
        const double cpu = idleHour(screen, programSeconds);
        worst = std::max(worst, cpu);
        std::printf("an hour at the %s, headless: %.3f s CPU (program time %.0f s)\n", screen.name, cpu,
                    programSeconds);
    }
    std::printf("worst hour: %.3f s CPU (target about 1 s)\n", worst);
}

}  // namespace

int main() {
    if (!bench::enterGameDirectory()) return 1;
    const double menu = mainMenuPasses();
    if (menu < 0.0) return 1;
    double programSeconds = 0.0;
    const double pause = pausePlaying(programSeconds);
    std::printf("%d main menu passes, headless: %.3f s CPU\n", menuPasses, menu);
    std::printf("%d p20 pauses (%.1f s of program time), headless: %.3f s CPU\n", pauses, programSeconds, pause);
    std::printf("total: %.3f s CPU (target 0.2 s)\n", menu + pause);
    idleHours();
    return 0;
}
