// The program in a web page: the same screens on the browser backend. The page passes the
// command line's --opl and --trace from its address (?opl=mame, ?trace); the trace is written
// into the page's file system. Every session is recorded there too, so that the page can offer
// the record for download after the game: `froze --replay` plays it again, to the last FM write.
// A record the page was asked to play (--replay) plays at its own speed, with its sound, and is
// not recorded again.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/command_line.h"
#include "app/complaint.h"
#include "app/replay_loading.h"
#include "app/session_outputs.h"
#include "app/session_runner.h"
#include "backends/web/watch_gate.h"
#include "backends/web/web_backend.h"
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
        // The page's address made the command line: the page says what is wrong with it.
        WebBackend web(line.opl, WebKeys::FromPage);
        complain(error.what());
        web.finish(statusBadCommandLine, nullptr);
        return statusBadCommandLine;
    }
    std::optional<SessionRecord> watched;
    std::optional<std::string> badRecord;
    if (line.replayPath) {
        try {
            watched = loadReplay(line);
        } catch (const RecordError& error) {
            badRecord = error.what();
        }
    }
    // The page shows the line of a run that cannot start.
    if (badRecord) {
        WebBackend web(line.opl, WebKeys::FromRecord);
        complain(*badRecord);
        web.finish(statusBadCommandLine, nullptr);
        return statusBadCommandLine;
    }
    if (watched) waitForTheWatcher();
    WebBackend web(line.opl, watched ? WebKeys::FromRecord : WebKeys::FromPage);
    SessionOutputs outputs;
    const std::optional<std::string> record = watched ? std::nullopt : std::optional<std::string>(recordName);
    std::optional<std::string> failure = outputs.open({line.tracePath, record, std::nullopt});
    if (!failure) failure = outputs.start();
    if (failure) {
        complain(*failure);
        web.finish(statusFailure, nullptr);
        return statusFailure;
    }
    SessionEnding ending;
    // Whole lines reach the file at once, so the page can read it while the game runs.
    ending.traceByLines = true;
    ending.afterwards = [&](const SessionResult& result) {
        web.finish(result.status, result.recordWritten ? recordName : nullptr);
    };
    return runSession(web, outputs, std::move(watched), line.opl, ending).status;
}
