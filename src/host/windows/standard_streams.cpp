#include "host/standard_streams.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>

namespace froze {

namespace {

bool isOpen(int descriptor) { return _get_osfhandle(descriptor) >= 0; }

HANDLE openDevice(const wchar_t* name, DWORD access) {
    return CreateFileW(name, access, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
}

// Gives `descriptor` the handle, and its C stream the descriptor. A window program started
// without standard handles has streams that name no descriptor at all (-2), and msvcrt's
// freopen refuses such a stream, so the stream is pointed at the descriptor itself.
bool attach(int descriptor, HANDLE handle) {
    if (handle == INVALID_HANDLE_VALUE) return false;
    const int opened = _open_osfhandle(reinterpret_cast<intptr_t>(handle), descriptor == 0 ? _O_RDONLY : _O_WRONLY);
    if (opened < 0) {
        CloseHandle(handle);
        return false;
    }
    if (opened != descriptor) {
        const bool moved = _dup2(opened, descriptor) == 0;
        _close(opened);
        if (!moved) return false;
    }
    std::FILE* const streams[] = {stdin, stdout, stderr};
    streams[descriptor]->_file = descriptor;
    return true;
}

}  // namespace

// The game is a window program, so Explorer opens no console for it. Started from a console, it
// writes there (help, version, dumps, messages) through the console it was started from; where
// a stream was redirected, that file or pipe is kept. Whatever is left goes to NUL.
bool openStandardDescriptors() {
    bool triedConsole = false, onConsole = false;
    for (int descriptor = 0; descriptor <= 2; ++descriptor) {
        if (!isOpen(descriptor)) {
            if (!triedConsole) {
                onConsole = AttachConsole(ATTACH_PARENT_PROCESS) || GetLastError() == ERROR_ACCESS_DENIED;
                triedConsole = true;
            }
            const DWORD access = descriptor == 0 ? GENERIC_READ : GENERIC_WRITE;
            const bool attached =
                onConsole && attach(descriptor, openDevice(descriptor == 0 ? L"CONIN$" : L"CONOUT$", access));
            if (!attached && !attach(descriptor, openDevice(L"NUL", access))) return false;
        }
        // Byte for byte as elsewhere: no CR before each LF, no end at a Ctrl+Z.
        if (_setmode(descriptor, _O_BINARY) == -1) return false;
    }
    // The dumps are UTF-8.
    if (onConsole) SetConsoleOutputCP(CP_UTF8);
    return true;
}

// The descriptor is swapped, not the C stream, so that every library's writes through the C
// library are caught (wine's own lines come from outside the program and are not).
StandardErrorMuted::StandardErrorMuted() {
    std::fflush(stderr);
    const int nowhere = _open("NUL", _O_WRONLY | _O_BINARY);
    if (nowhere < 0) return;
    saved_ = _dup(2);
    if (saved_ >= 0 && _dup2(nowhere, 2) != 0) {
        _close(saved_);
        saved_ = -1;
    }
    _close(nowhere);
}

StandardErrorMuted::~StandardErrorMuted() {
    if (saved_ < 0) return;
    std::fflush(stderr);
    _dup2(saved_, 2);
    _close(saved_);
}

}  // namespace froze
