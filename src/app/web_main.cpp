// The program in a web page: the same screens on the browser backend. The page passes the
// command line's --opl and --trace from its address (?opl=mame, ?trace); the trace is written
// into the page's file system. Every session is recorded there too, so that the page can offer
// the record for download after the game: `froze --replay` plays it again, to the last FM write.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/command_line.h"
#include "app/complaint.h"
#include "app/session_outputs.h"
#include "app/session_runner.h"
#include "backends/web/web_backend.h"

namespace {

constexpr const char* recordName = "froze.record";

}  // namespace

int main(int argc, char** argv) {
    using namespace froze;
    CommandLine line;
    try {
        line = parseCommandLine(std::vector<std::string_view>(argv + 1, argv + argc));
    } catch (const CommandLineError& error) {
        complain(error.what());
        return statusBadCommandLine;
    }
    SessionOutputs outputs;
    std::optional<std::string> failure = outputs.open({line.tracePath, std::string(recordName), std::nullopt});
    if (!failure) failure = outputs.start();
    if (failure) {
        complain(*failure);
        return statusFailure;
    }
    WebBackend web(line.opl);
    SessionEnding ending;
    ending.reportEveryFailure = true;
    // Whole lines reach the file at once, so the page can read it while the game runs.
    ending.traceByLines = true;
    ending.afterwards = [&](const SessionResult& result) {
        web.finish(result.status, result.recordWritten ? recordName : nullptr);
    };
    return runSession(web, outputs, std::nullopt, line.opl, ending).status;
}
