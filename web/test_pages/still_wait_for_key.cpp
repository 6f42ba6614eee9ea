// A page for the browser tests: a still screen waiting in waitForKey, as the win screen does,
// then "key taken" on the standard output once a key has come.
#include <cstdio>

#include "backends/web/web_backend.h"
#include "machine/machine.h"

using namespace froze;

int main() {
    WebBackend backend(OplCore::Nuked);
    Machine machine(backend);
    machine.setScreenMode(12);
    machine.printText("Press a key", true);
    machine.waitForKey();
    std::printf("key taken\n");
    backend.finish(0, nullptr);
    return 0;
}
