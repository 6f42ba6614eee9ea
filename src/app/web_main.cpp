// The program in a web page: the same screens on the browser backend. The page passes the
// command line's --opl and --trace from its address (?opl=mame, ?trace); the trace is written
// into the page's file system. Every session is recorded there too, so that the page can offer
// the record for download after the game: `froze --replay` plays it again, to the last FM write.
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/command_line.h"
#include "backends/web/web_backend.h"
#include "game/flow/dispatcher.h"
#include "game/state/program.h"
#include "machine/machine.h"
#include "session/recording_backend.h"
#include "session/session_record.h"

namespace {

constexpr const char* recordName = "froze.record";

}  // namespace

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
    std::FILE* record = std::fopen(recordName, "w");
    WebBackend web(line.opl);
    std::optional<SessionRecordWriter> writer;
    std::optional<RecordingBackend> recording;
    if (record) {
        writer.emplace(record);
        recording.emplace(web, *writer, line.opl);
    }
    Backend& backend = recording ? static_cast<Backend&>(*recording) : web;
    Machine machine(backend, Trace(trace));
    Program program(machine);
    const ProgramEnd end = runToEnd(program);
    std::string args = std::to_string(end.status);
    if (!end.message.empty()) args += " " + end.message;
    machine.traceEvent("end", args);
    if (trace) std::fclose(trace);
    if (!end.message.empty()) std::fprintf(stderr, "froze: %s\n", end.message.c_str());
    bool recorded = false;
    if (recording) {
        recording->finish(end.status);
        recorded = writer->ok() && std::fclose(record) == 0;
    }
    web.finish(end.status, recorded ? recordName : nullptr);
    return end.status;
}
