#pragma once
#include "machine/forwarding_backend.h"
#include "machine/program_end.h"

namespace froze {

// How a stop signal ends the program: status 128 + its number, and a message that names it.
ProgramEnd stopSignalEnd(int signal);

// Wraps the backend that runs: after every wait and keyboard read, a stop signal that arrived
// ends the program with status 128 + its number and a message that names it.
class StopSignalBackend : public ForwardingBackend {
public:
    using ForwardingBackend::ForwardingBackend;

    void waitUntil(double deadline) override;
    void keyboardRead(bool waitingForPress) override;
};

}  // namespace froze
