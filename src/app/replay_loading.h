#pragma once
#include "app/command_line.h"
#include "session/session_record.h"

namespace froze {

// Reads the record that `line` names with --replay and sets the FM emulator it plays with: the
// record's own unless the command line chose one (its sound then differs). Throws RecordError
// when the record cannot be played. Inlined into its caller: in the page a function of its own
// here would take the pausing code of everything that may wait, which the loader is spared.
[[gnu::always_inline]] inline SessionRecord loadReplay(CommandLine& line) {
    SessionRecord record = loadSessionRecord(*line.replayPath);
    if (!line.oplGiven) line.opl = record.opl;
    return record;
}

}  // namespace froze
