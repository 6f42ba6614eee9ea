/*
 * Opens an output file in two steps, so that an existing file keeps its contents until the second.
 * open() takes the handle and the lock without cutting anything; start() empties the file and
 * turns the descriptor into a C stream. The way back is abandon() before start() has succeeded and
 * discard() after it, and both remove only a file that open() itself created.
 */
#include "host/output_file.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <system_error>
#include <utility>

#include "host/file_lock.h"
#include "host/files.h"
#include "host/system_paths.h"
#include "host/windows/wide_text.h"

namespace froze {

namespace {

std::string systemMessage(DWORD code) { return std::system_category().message(static_cast<int>(code)); }

HANDLE openForWriting(const std::wstring& name, DWORD disposition) {
    return CreateFileW(name.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                       disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
}

}  // namespace

OutputFile::~OutputFile() {
    if (stream_) std::fclose(stream_);
    if (descriptor_ >= 0) _close(descriptor_);
}

OutputFile::Opening OutputFile::open(const std::string& path, std::string& error) {
    path_ = path;
    const std::wstring name = wideFromUtf8(path);
    if (std::optional<std::string> refusal = deviceOutputRefusal(path)) {
        error = std::move(*refusal);
        return Opening::Failed;
    }
    // Created here only when it was not there, so that a failed start knows what is its own.
    HANDLE handle = openForWriting(name, CREATE_NEW);
    created_ = handle != INVALID_HANDLE_VALUE;
    if (!created_ && GetLastError() == ERROR_FILE_EXISTS) handle = openForWriting(name, OPEN_EXISTING);
    if (handle == INVALID_HANDLE_VALUE) {
        error = systemMessage(GetLastError());
        return Opening::Failed;
    }
    // Binary: what the program writes reaches the file byte for byte, with no CR added.
    descriptor_ = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_WRONLY | _O_BINARY);
    // Until a descriptor exists the handle has to be closed by itself; from then on _close ends
    // both.
    if (descriptor_ < 0) {
        CloseHandle(handle);
        error = "no file descriptor is free";
        return Opening::Failed;
    }
    if (!lockForWriting(descriptor_)) {
        abandon();
        return Opening::Locked;
    }
    return Opening::Open;
}

bool OutputFile::start(std::string& error) {
    if (descriptor_ < 0) return true;
    const HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(descriptor_));
    // Devices and pipes (NUL, CON) have nothing to empty.
    const bool emptied = GetFileType(handle) != FILE_TYPE_DISK || SetEndOfFile(handle);
    // SetEndOfFile cuts at the file position, which is still 0 as nothing has been written yet.
    // After a failure descriptor_ stays set, so abandon() can still close and remove the file.
    if (emptied) stream_ = _fdopen(descriptor_, "wb");
    if (!stream_) {
        error = systemMessage(GetLastError());
        return false;
    }
    // The stream owns the descriptor now and fclose closes it; left set, it would be closed a
    // second time by the destructor.
    descriptor_ = -1;
    return true;
}

void OutputFile::discard() {
    if (!stream_) return;
    std::fclose(stream_);
    stream_ = nullptr;
    if (created_) DeleteFileW(wideFromUtf8(path_).c_str());
}

void OutputFile::abandon() {
    if (descriptor_ < 0) return;
    _close(descriptor_);
    descriptor_ = -1;
    // Another program may have written to the file since it was created, so it goes only if it is
    // still empty.
    if (created_) removeEmptyFile(path_);
}

}  // namespace froze
