#include "host/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

namespace froze {

std::FILE* openRegularFileForReading(const std::string& name, std::int64_t& length) {
    // Without O_NONBLOCK, opening a pipe of that name would wait for a writer for ever.
    const int descriptor = ::open(name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0) return nullptr;
    struct stat status {};
    std::FILE* file = nullptr;
    // Only a regular file has bytes to read; a directory, pipe or device of that name reads as empty.
    if (fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode) || !(file = fdopen(descriptor, "rb"))) {
        ::close(descriptor);
        return nullptr;
    }
    length = status.st_size;
    return file;
}

bool seekTo(std::FILE* file, std::int64_t position) {
    return fseeko(file, static_cast<off_t>(position), SEEK_SET) == 0;
}

void removeEmptyFile(const std::string& name) {
    const std::size_t slash = name.rfind('/');
    const std::string leaf = slash == std::string::npos ? name : name.substr(slash + 1);
    if (leaf.empty()) return;
    const std::string parent = slash == std::string::npos ? "." : slash == 0 ? "/" : name.substr(0, slash);
    const int folder = ::open(parent.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0) return;
    struct stat named {};
    // Looked at without following a link and without opening anything but an empty regular file,
    // so that neither a link nor what it points to is touched, and no device is opened.
    if (fstatat(folder, leaf.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(named.st_mode) &&
        named.st_size == 0) {
        // A file that cannot be opened may hold bytes that we may not see: it stays.
        const int descriptor = openat(folder, leaf.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        struct stat opened {};
        if (descriptor >= 0 && fstat(descriptor, &opened) == 0 && S_ISREG(opened.st_mode) && opened.st_size == 0 &&
            opened.st_dev == named.st_dev && opened.st_ino == named.st_ino)
            unlinkat(folder, leaf.c_str(), 0);
        if (descriptor >= 0) ::close(descriptor);
    }
    ::close(folder);
}

}  // namespace froze
