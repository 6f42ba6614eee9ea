#pragma once
#include <string>

#include "platform/backend.h"

namespace froze {

// SIGINT, SIGTERM and SIGHUP end the program cleanly: the handler only notes the signal, the
// program ends at its next wait or keyboard read (a frame at most), main finishes the trace and
// the recording, and the process then ends by that same signal.
void catchStopSignals();
// The stop signal that arrived, or 0.
int stopSignal();
// Back to the signals' own effect: the process ends at once when one arrives.
void releaseStopSignals();
// Ends the process by `signal`, as it would have ended had the signal not been caught.
[[noreturn]] void endBySignal(int signal);

// Wraps the backend that runs: after every wait and keyboard read, a stop signal that arrived
// ends the program with status 128 + its number and a message that names it.
class StopSignalBackend : public Backend {
public:
    explicit StopSignalBackend(Backend& inner) : inner_(inner) {}

    void attach(const Screen& screen, KeyQueue& keys) override { inner_.attach(screen, keys); }
    double now() override { return inner_.now(); }
    double startTimeOfDay() override { return inner_.startTimeOfDay(); }
    double nowForTrace() override { return inner_.nowForTrace(); }
    void waitUntil(double deadline) override;
    void keyboardRead(bool waitingForPress) override;
    SoundSink& sound() override { return inner_.sound(); }
    void fileOpened(const std::string& name) override { inner_.fileOpened(name); }

private:
    Backend& inner_;
};

}  // namespace froze
