#include "host/files.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <filesystem>

#include "host/windows/wide_text.h"

namespace froze {

namespace {

std::FILE* streamOf(HANDLE handle, int flags, const char* mode) {
    const int descriptor = _open_osfhandle(reinterpret_cast<intptr_t>(handle), flags | _O_BINARY);
    if (descriptor < 0) {
        CloseHandle(handle);
        return nullptr;
    }
    std::FILE* file = _fdopen(descriptor, mode);
    if (!file) _close(descriptor);
    return file;
}

std::wstring finalPath(HANDLE handle) {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetFinalPathNameByHandleW(handle, path.data(), static_cast<DWORD>(path.size()), 0);
        if (length == 0) return {};
        if (length < path.size()) {
            path.resize(length);
            return path;
        }
        path.resize(length);
    }
}

// Whether the open file is the entry `name` of its folder itself, not something a link of that
// name leads to: a link the system does not show as a reparse point (a POSIX link seen through
// wine, say) leads elsewhere, and the file's own path then names another entry.
bool isTheEntryItself(HANDLE file, const std::filesystem::path& name) {
    const std::filesystem::path parent = name.has_parent_path() ? name.parent_path() : std::filesystem::path(L".");
    const HANDLE folder =
        CreateFileW(parent.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (folder == INVALID_HANDLE_VALUE) return false;
    std::wstring expected = finalPath(folder);
    CloseHandle(folder);
    if (expected.empty()) return false;
    if (expected.back() != L'\\') expected += L'\\';
    expected += name.filename().wstring();
    const std::wstring actual = finalPath(file);
    return CompareStringOrdinal(actual.data(), static_cast<int>(actual.size()), expected.data(),
                                static_cast<int>(expected.size()), TRUE) == CSTR_EQUAL;
}

}  // namespace

std::FILE* openRegularFileForReading(const std::string& name, std::int64_t& length) {
    // Links are read through, as elsewhere; a folder does not open without backup semantics.
    const HANDLE handle =
        CreateFileW(wideFromUtf8(name).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return nullptr;
    LARGE_INTEGER size;
    // Only a file on a disk has bytes to read; a pipe or a device of that name (NUL, CON) reads as empty.
    if (GetFileType(handle) != FILE_TYPE_DISK || !GetFileSizeEx(handle, &size)) {
        CloseHandle(handle);
        return nullptr;
    }
    length = size.QuadPart;
    return streamOf(handle, _O_RDONLY, "rb");
}

bool seekTo(std::FILE* file, std::int64_t position) { return _fseeki64(file, position, SEEK_SET) == 0; }

void removeEmptyFile(const std::string& name) {
    // The name itself, never what a link or junction leads to; opened for reading, so that a file
    // we may not read stays; and deleted through this very handle, so that nothing put in its
    // place meanwhile is touched.
    const std::filesystem::path path(wideFromUtf8(name));
    if (!path.has_filename()) return;
    const HANDLE handle =
        CreateFileW(path.c_str(), GENERIC_READ | DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return;
    BY_HANDLE_FILE_INFORMATION information;
    constexpr DWORD notAPlainFile = FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DEVICE;
    // A read-only file is Windows' own way of saying it must not be deleted: it stays.
    if (GetFileType(handle) == FILE_TYPE_DISK && GetFileInformationByHandle(handle, &information) &&
        (information.dwFileAttributes & (notAPlainFile | FILE_ATTRIBUTE_READONLY)) == 0 &&
        information.nFileSizeHigh == 0 && information.nFileSizeLow == 0 && isTheEntryItself(handle, path)) {
        FILE_DISPOSITION_INFO disposition{};
        disposition.DeleteFile = TRUE;
        SetFileInformationByHandle(handle, FileDispositionInfo, &disposition, sizeof disposition);
    }
    CloseHandle(handle);
}

}  // namespace froze
