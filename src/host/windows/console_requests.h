#pragma once
#include <windows.h>

namespace froze {

// The console's requests under the numbers of the signals they stand for: Ctrl+C as SIGINT,
// Ctrl+Break as SIGBREAK, the console closing (or the user logging off, the system shutting
// down) as a terminal hanging up, SIGHUP's 1. 0 for any other event.
int signalOfConsoleRequest(DWORD event);

// The handler the console calls on its own thread: it notes the request, and for a closing
// console keeps the process alive until the program has finished its files.
BOOL WINAPI noteStopRequest(DWORD event);

}  // namespace froze
