#pragma once

namespace froze {

// The operating system's requests to stop (SIGINT, SIGTERM, SIGHUP here): the handler only notes
// the request, the program ends at its next wait or keyboard read, main finishes the trace and
// the recording, and the process then ends by that same request.
void catchStopSignals();
// The stop signal that arrived, or 0.
int stopSignal();
// Its name for the messages ("SIGTERM").
const char* stopSignalName(int signal);
// Back to the signals' own effect: the process ends at once when one arrives.
void releaseStopSignals();
// Ends the process by `signal`, as it would have ended had the signal not been caught.
[[noreturn]] void endBySignal(int signal);

}  // namespace froze
