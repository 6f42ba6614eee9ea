#pragma once
#include <functional>
#include <optional>
#include <string>

#include "app/session_outputs.h"
#include "machine/backend.h"
#include "session/session_record.h"
#include "sound/mixer.h"

namespace froze {

class Machine;

struct SessionResult {
    int status = 0;
    bool recordWritten = false;  // the whole record is in its file
};

// What differs between the places a session runs (a terminal, a window, a web page) when it ends.
struct SessionEnding {
    // Finishes the sound recording: the message of its failure, or nothing.
    std::function<std::optional<std::string>()> finishSound;
    // What standard output gets of the final screen; nothing is printed for an empty text.
    std::function<std::string(Machine&)> finalScreen;
    // The trace reaches its file a whole line at a time, for a reader that watches it meanwhile.
    bool traceByLines = false;
    // Once everything is written, while the game's screen still stands: the window holds it,
    // the page shows it.
    std::function<void(const SessionResult&)> afterwards;
    // Before a stop signal ends the process: what outlives the run (the window's settings).
    std::function<void()> beforeEndingBySignal;
};

// Runs the game on `running` with outputs that have started: the record (or the replay of
// `replay`) and the stop signals wrap the backend, and the end is written in one order: the
// sound, the record so far, the final screen, the trace's end line, the record's last line. The
// failure that ended the game is said on standard error (in one line, the screen's message); a
// failure to write any of them is said there too and ends the run with status 1; a stop
// signal that arrived ends the process by that signal once everything is written.
SessionResult runSession(Backend& running, SessionOutputs& outputs, std::optional<SessionRecord> replay, OplCore opl,
                         const SessionEnding& ending);

}  // namespace froze
