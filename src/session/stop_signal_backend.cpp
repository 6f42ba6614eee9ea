#include "session/stop_signal_backend.h"

#include <string>

#include "host/stop_signals.h"

namespace froze {

namespace {

void endIfStopped() {
    if (const int signal = stopSignal()) throw stopSignalEnd(signal);
}

}  // namespace

ProgramEnd stopSignalEnd(int signal) {
    return ProgramEnd{128 + signal, std::string("ended by ") + stopSignalName(signal)};
}

void StopSignalBackend::waitUntil(double deadline) {
    inner().waitUntil(deadline);
    endIfStopped();
}

void StopSignalBackend::keyboardRead(bool waitingForPress) {
    try {
        inner().keyboardRead(waitingForPress);
    } catch (...) {
        // A read of a key script that the signal interrupted fails; the signal is the news.
        endIfStopped();
        throw;
    }
    endIfStopped();
}

}  // namespace froze
