/*
 * Ignores SIGPIPE and SIGXFSZ, so that a write to a broken pipe or past the file size limit
 * returns an error.
 */
#include "host/write_signals.h"

#include <signal.h>

#include <initializer_list>

namespace froze {

void failWritesInsteadOfDying() {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    for (const int signal : {SIGPIPE, SIGXFSZ}) sigaction(signal, &ignore, nullptr);
}

}  // namespace froze
