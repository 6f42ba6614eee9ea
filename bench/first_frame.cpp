// From process start to the first frame in the window: the bench starts itself as a child and
// the child reports when its first frame went out.
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "backends/window/sdl_backend.h"
#include "bench_support.h"
#include "bench_window.h"
#include "game/flow/dispatcher.h"
#include "game/state/program.h"

using namespace froze;

namespace {

constexpr const char* childFlag = "--child";

// Runs the game until its first frame is shown; prints the monotonic time of that frame.
int runChild() {
    std::unique_ptr<SdlBackend> backend = bench::openGameWindow("first_frame");
    if (!backend) return 1;
    // No keys are typed; the wrapper is here only for afterRead, which runs after each keyboard
    // read.
    bench::ScriptedKeys keys(*backend, {}, 0.0);
    Machine machine(keys);
    Program program(machine);
    keys.afterRead = [&] {
        if (const std::optional<double> first = backend->firstPresentTime()) {
            // firstPresentTime is on the backend's own clock, so the frame's age is subtracted
            // from the monotonic time: at 500.040, with now 0.250 and first 0.210, the age is
            // 0.040 and 500.000 is printed. The parent reads the same system-wide clock.
            std::printf("%.9f\n", bench::monotonicSeconds() - (backend->now() - *first));
            throw ProgramEnd{0, {}};
        }
    };
    // A program that ends before any frame prints nothing, and the parent tells by the empty pipe,
    // not by the exit status.
    try {
        runProgram(program);
    } catch (const ProgramEnd&) {}
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], childFlag) == 0) return runChild();
    constexpr int runs = 5;
    std::vector<double> milliseconds;
    for (int run = 0; run < runs; ++run) {
        int pipeEnds[2];
        if (pipe(pipeEnds) != 0) return 1;
        const double started = bench::monotonicSeconds();
        const pid_t child = fork();
        if (child == 0) {
            dup2(pipeEnds[1], STDOUT_FILENO);
            close(pipeEnds[0]);
            close(pipeEnds[1]);
            // Starting the executable afresh makes loading and startup count as they do in a real
            // launch.
            execl("/proc/self/exe", argv[0], childFlag, static_cast<char*>(nullptr));
            _exit(127);
        }
        // With the parent's write end still open, read would block forever if the child exited
        // without printing.
        close(pipeEnds[1]);
        // The spare zero byte ends the text for strtod.
        char text[64] = {};
        const ssize_t got = read(pipeEnds[0], text, sizeof text - 1);
        close(pipeEnds[0]);
        int status = 0;
        waitpid(child, &status, 0);
        if (got <= 0) {
            std::fprintf(stderr, "first_frame: the child showed no frame\n");
            return 1;
        }
        milliseconds.push_back((std::strtod(text, nullptr) - started) * 1000.0);
        std::printf("run %d: %.1f ms\n", run + 1, milliseconds.back());
    }
    double worst = 0.0;
    for (const double ms : milliseconds) worst = std::max(worst, ms);
    std::printf("process start to first frame: median %.1f ms, worst %.1f ms\n", bench::median(milliseconds), worst);
    return 0;
}
