#include "host/file_lock.h"

#include <io.h>
#include <windows.h>

namespace froze {

namespace {

// Windows' locks keep other programs from the bytes they cover: the one byte locked lies far past
// any file's end, so that another program may still read what the run writes.
constexpr DWORD lockedByteLow = 0xFFFFFFFF;
constexpr DWORD lockedByteHigh = 0x7FFFFFFF;

}  // namespace

bool lockForWriting(int descriptor) {
    const HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(descriptor));
    if (handle == INVALID_HANDLE_VALUE || GetFileType(handle) != FILE_TYPE_DISK) return true;
    OVERLAPPED at{};
    at.Offset = lockedByteLow;
    at.OffsetHigh = lockedByteHigh;
    if (LockFileEx(handle, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at)) return true;
    return GetLastError() != ERROR_LOCK_VIOLATION;
}

}  // namespace froze
