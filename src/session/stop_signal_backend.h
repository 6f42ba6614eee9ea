#pragma once
#include "machine/forwarding_backend.h"

namespace froze {

// Wraps the backend that runs: after every wait and keyboard read, a stop signal that arrived
// ends the program with status 128 + its number and a message that names it.
class StopSignalBackend : public ForwardingBackend {
public:
    using ForwardingBackend::ForwardingBackend;

    void waitUntil(double deadline) override;
    void keyboardRead(bool waitingForPress) override;
};

}  // namespace froze
