#include "host/stop_signals.h"

#include <windows.h>

#include <csignal>
#include <cstdio>

#include "host/windows/console_requests.h"

namespace froze {

namespace {

constexpr int hangUp = 1;

volatile LONG arrivedSignal = 0;
// Set when the program has written its last line; a closing console waits for it.
HANDLE finished = nullptr;
// The program's thread, whose wait for a line of standard input a request breaks off.
HANDLE programThread = nullptr;

}  // namespace

int signalOfConsoleRequest(DWORD event) {
    switch (event) {
        case CTRL_C_EVENT: return SIGINT;
        case CTRL_BREAK_EVENT: return SIGBREAK;
        case CTRL_CLOSE_EVENT:
        case CTRL_LOGOFF_EVENT:
        case CTRL_SHUTDOWN_EVENT: return hangUp;
        default: return 0;
    }
}

BOOL WINAPI noteStopRequest(DWORD event) {
    const int signal = signalOfConsoleRequest(event);
    if (signal == 0) return FALSE;
    InterlockedCompareExchange(&arrivedSignal, signal, 0);
    // As a signal interrupts a read elsewhere: a key script read from a pipe ends at once.
    if (programThread) CancelSynchronousIo(programThread);
    // The process ends as soon as this returns for a closing console: it waits (the system
    // allows about five seconds) until the trace, the WAV file and the record are finished.
    if (signal == hangUp && finished) WaitForSingleObject(finished, 4500);
    return TRUE;
}

void catchStopSignals() {
    if (!finished) finished = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (!programThread)
        DuplicateHandle(GetCurrentProcess(), GetCurrentThread(), GetCurrentProcess(), &programThread, 0, FALSE,
                        DUPLICATE_SAME_ACCESS);
    SetConsoleCtrlHandler(noteStopRequest, TRUE);
}

int stopSignal() { return static_cast<int>(arrivedSignal); }

const char* stopSignalName(int signal) {
    switch (signal) {
        case SIGINT: return "SIGINT";
        case SIGBREAK: return "SIGBREAK";
        case hangUp: return "SIGHUP";
        default: return "a signal";
    }
}

void releaseStopSignals() { SetConsoleCtrlHandler(noteStopRequest, FALSE); }

void endBySignal(int) {
    std::fflush(nullptr);
    if (finished) SetEvent(finished);
    // The status a console program ends with when Ctrl+C ends it.
    ExitProcess(static_cast<UINT>(STATUS_CONTROL_C_EXIT));
}

}  // namespace froze
