#include "host/standard_streams.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>

namespace froze {

namespace {

bool isOpen(int descriptor) { return _get_osfhandle(descriptor) >= 0; }

}  // namespace

// The game is a window program, so Explorer opens no console for it. Started from a console, it
// writes there (help, version, dumps, messages) through the console it was started from; where
// a stream was redirected, that file or pipe is kept. Whatever is left goes to NUL.
bool openStandardDescriptors() {
    std::FILE* const streams[] = {stdin, stdout, stderr};
    bool attached = false;
    for (int descriptor = 0; descriptor <= 2; ++descriptor) {
        if (!isOpen(descriptor)) {
            if (!attached) attached = AttachConsole(ATTACH_PARENT_PROCESS) || GetLastError() == ERROR_ACCESS_DENIED;
            const char* device = attached ? (descriptor == 0 ? "CONIN$" : "CONOUT$") : "NUL";
            if (!std::freopen(device, descriptor == 0 ? "r" : "w", streams[descriptor]) && !isOpen(descriptor))
                return false;
        }
        // Byte for byte as elsewhere: no CR before each LF, no end at a Ctrl+Z.
        if (_setmode(descriptor, _O_BINARY) == -1) return false;
    }
    // The dumps are UTF-8.
    if (attached) SetConsoleOutputCP(CP_UTF8);
    return true;
}

}  // namespace froze
