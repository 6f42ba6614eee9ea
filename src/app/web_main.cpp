// The program in a web page: the same screens on the browser backend. The page passes the
// command line's --opl and --trace from its address (?opl=mame, ?trace); the trace is
// written into the page's file system.
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "app/command_line.h"
#include "base/program.h"
#include "flow/dispatcher.h"
#include "platform/machine.h"
#include "platform/web/web_backend.h"

int main(int argc, char** argv) {
    using namespace froze;
    CommandLine line;
    try {
        line = parseCommandLine(std::vector<std::string_view>(argv + 1, argv + argc));
    } catch (const CommandLineError& error) {
        std::fprintf(stderr, "froze: %s\n", error.what());
        return 2;
    }
    std::FILE* trace = line.tracePath ? std::fopen(line.tracePath->c_str(), "w") : nullptr;
    // Whole lines reach the file at once, so the page can read it while the game runs.
    if (trace) std::setvbuf(trace, nullptr, _IOLBF, 0);
    WebBackend backend(line.opl);
    Machine machine(backend, Trace(trace));
    Program program(machine);
    ProgramEnd end;
    try {
        runProgram(program);
    } catch (const ProgramEnd& ended) {
        end = ended;
    } catch (const RuntimeError& error) {
        end = machine.reportRuntimeError(error);
    }
    std::string args = std::to_string(end.status);
    if (!end.message.empty()) args += " " + end.message;
    machine.traceEvent("end", args);
    if (trace) std::fclose(trace);
    if (!end.message.empty()) std::fprintf(stderr, "froze: %s\n", end.message.c_str());
    backend.finish(end.status);
    return end.status;
}
