// The program in a web page: the same screens on the browser backend. The page passes the
// command line's --opl from its address (?opl=mame).
#include <cstdio>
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
    WebBackend backend(line.opl);
    Machine machine(backend);
    Program program(machine);
    ProgramEnd end;
    try {
        runProgram(program);
    } catch (const ProgramEnd& ended) {
        end = ended;
    } catch (const RuntimeError& error) {
        end = machine.reportRuntimeError(error);
    }
    if (!end.message.empty()) std::fprintf(stderr, "froze: %s\n", end.message.c_str());
    backend.finish(end.status);
    return end.status;
}
