/*
 * Works out which file a path or a standard stream stands for, as a volume serial number and file
 * index that stay the same whatever name the file is reached by. Paths and streams both end in
 * identityOf, which asks the open handle. A path that does not open is described by its full
 * upper-case name instead.
 */
#include "host/file_identity.h"

#include <windows.h>

#include <string>

#include "host/windows/wide_text.h"

namespace froze {

namespace {

// The kind stays Other for a pipe, a console or a folder, though a folder still gets its device
// and number.
FileIdentity identityOf(HANDLE handle) {
    FileIdentity identity;
    identity.kind = FileIdentity::Kind::Other;
    BY_HANDLE_FILE_INFORMATION information;
    if (GetFileType(handle) == FILE_TYPE_DISK && GetFileInformationByHandle(handle, &information)) {
        if ((information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) identity.kind = FileIdentity::Kind::Regular;
        identity.device = information.dwVolumeSerialNumber;
        identity.number = (static_cast<std::uint64_t>(information.nFileIndexHigh) << 32) | information.nFileIndexLow;
    }
    return identity;
}

// Where a file of this name would be created: the whole path, in one case, as Windows' names
// are the same in either.
std::string creationPath(const std::string& path) {
    const std::wstring name = wideFromUtf8(path);
    std::wstring whole(GetFullPathNameW(name.c_str(), 0, nullptr, nullptr), L'\0');
    const DWORD length = GetFullPathNameW(name.c_str(), static_cast<DWORD>(whole.size()), whole.data(), nullptr);
    // The first call counts the closing null and the second does not: C:\a gives 5, then 4. A
    // length that is not smaller means a failure or a path that grew in between, and the name is
    // then used as given.
    whole.resize(length < whole.size() ? length : 0);
    if (whole.empty()) whole = name;
    CharUpperBuffW(whole.data(), static_cast<DWORD>(whole.size()));
    return utf8FromWide(whole);
}

FileIdentity identifyStandardHandle(DWORD which) {
    const HANDLE stream = GetStdHandle(which);
    // Null means the process has no such stream. The handle belongs to the process, so unlike
    // identifyFile's it is not closed here.
    if (stream == nullptr || stream == INVALID_HANDLE_VALUE) {
        FileIdentity none;
        none.kind = FileIdentity::Kind::Other;
        return none;
    }
    return identityOf(stream);
}

}  // namespace

FileIdentity identifyFile(const std::string& path) {
    // Links are followed; a folder opens only with backup semantics.
    const HANDLE handle = CreateFileW(wideFromUtf8(path).c_str(), FILE_READ_ATTRIBUTES,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                      FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        FileIdentity missing;
        missing.createdAt = creationPath(path);
        return missing;
    }
    const FileIdentity identity = identityOf(handle);
    CloseHandle(handle);
    return identity;
}

FileIdentity identifyStandardInput() { return identifyStandardHandle(STD_INPUT_HANDLE); }

FileIdentity identifyStandardOutput() { return identifyStandardHandle(STD_OUTPUT_HANDLE); }

}  // namespace froze
