/*
 * Notes a stop signal in one variable that the program polls through stopSignal().
 * catchStopSignals() installs the handler and releaseStopSignals() takes it off; endBySignal()
 * restores the default action before raising, so that the parent process sees a death by signal.
 */
#include "host/stop_signals.h"

#include <signal.h>

#include <csignal>
#include <cstdlib>

namespace froze {

namespace {

// A type that a handler may write; a later signal replaces an earlier one.
volatile std::sig_atomic_t arrivedSignal = 0;

constexpr int stopSignals[] = {SIGINT, SIGTERM, SIGHUP};

void noteStopSignal(int signal) { arrivedSignal = signal; }

void setHandler(int signal, void (*handler)(int)) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    // No SA_RESTART: a read of standard input that waits for a key script returns at once.
    action.sa_flags = 0;
    sigaction(signal, &action, nullptr);
}

}  // namespace

void catchStopSignals() {
    for (const int signal : stopSignals) {
        struct sigaction before {};
        sigaction(signal, nullptr, &before);
        // A signal ignored by whoever started us (nohup) stays ignored.
        if (before.sa_handler != SIG_IGN) setHandler(signal, noteStopSignal);
    }
}

int stopSignal() { return arrivedSignal; }

const char* stopSignalName(int signal) {
    switch (signal) {
        case SIGINT: return "SIGINT";
        case SIGTERM: return "SIGTERM";
        case SIGHUP: return "SIGHUP";
        default: return "a signal";
    }
}

void releaseStopSignals() {
    for (const int signal : stopSignals) {
        struct sigaction now {};
        sigaction(signal, nullptr, &now);
        // A signal left ignored by catchStopSignals() does not carry this handler and stays
        // ignored.
        if (now.sa_handler == noteStopSignal) setHandler(signal, SIG_DFL);
    }
}

void endBySignal(int signal) {
    setHandler(signal, SIG_DFL);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signal);
    // While blocked, the raised signal would only stay pending.
    sigprocmask(SIG_UNBLOCK, &only, nullptr);
    std::raise(signal);
    // Reached only if raise() returns: the shell's convention, 143 for SIGTERM (15).
    std::_Exit(128 + signal);
}

}  // namespace froze
