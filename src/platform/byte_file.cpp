#include "platform/byte_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <limits>

namespace froze {

void ByteFile::open(const std::string& name) {
    close();
    // Without O_NONBLOCK, opening a pipe of that name would wait for a writer for ever.
    const int descriptor = ::open(name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0) return;
    struct stat status {};
    // Only a regular file has bytes to read; a directory, pipe or device of that name reads as empty.
    if (fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode) || !(file_ = fdopen(descriptor, "rb"))) {
        ::close(descriptor);
        return;
    }
    length_ = static_cast<std::int32_t>(
        std::clamp<off_t>(status.st_size, 0, std::numeric_limits<std::int32_t>::max()));
}

void ByteFile::close() {
    if (file_) std::fclose(file_);
    file_ = nullptr;
    length_ = 0;
    position_ = 0;
}

std::string ByteFile::read(std::int32_t count) {
    if (!file_ || count <= 0) return {};
    const std::int32_t available = std::min(count, length_ - position_);
    if (available <= 0) return {};
    std::string bytes(static_cast<std::size_t>(available), '\0');
    const std::size_t got = std::fread(bytes.data(), 1, bytes.size(), file_);
    bytes.resize(got);
    position_ += static_cast<std::int32_t>(got);
    // The file got shorter since it was opened: it ends here, so a read-to-the-end loop ends too.
    if (got < static_cast<std::size_t>(available)) length_ = position_;
    return bytes;
}

void ByteFile::skip(std::int32_t count) {
    if (!file_ || count <= 0) return;
    const std::int32_t available = std::min(count, length_ - position_);
    if (available <= 0) return;
    // A short step is read past: a seek would throw away what is buffered, row after row.
    constexpr std::int32_t readPastUpTo = 4096;
    if (available <= readPastUpTo) {
        char passed[readPastUpTo];
        const std::size_t got = std::fread(passed, 1, static_cast<std::size_t>(available), file_);
        position_ += static_cast<std::int32_t>(got);
        if (got < static_cast<std::size_t>(available)) length_ = position_;
        return;
    }
    // Past the end of a file that got shorter, the next read finds nothing and ends it there.
    if (fseeko(file_, static_cast<off_t>(position_) + available, SEEK_SET) != 0) {
        length_ = position_;
        return;
    }
    position_ += available;
}

void removeEmptyFile(const std::string& name) {
    const std::filesystem::path path(name);
    const std::string leaf = path.filename().string();
    if (leaf.empty()) return;
    const std::filesystem::path parent = path.parent_path();
    const int folder = ::open(parent.empty() ? "." : parent.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0) return;
    struct stat named {};
    // Looked at without following a link and without opening anything but an empty regular file,
    // so that neither a link nor what it points to is touched, and no device is opened.
    if (fstatat(folder, leaf.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(named.st_mode) &&
        named.st_size == 0) {
        // A file that cannot be opened may hold bytes that we may not see: it stays.
        const int descriptor = openat(folder, leaf.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        struct stat opened {};
        if (descriptor >= 0 && fstat(descriptor, &opened) == 0 && S_ISREG(opened.st_mode) &&
            opened.st_size == 0 && opened.st_dev == named.st_dev && opened.st_ino == named.st_ino)
            unlinkat(folder, leaf.c_str(), 0);
        if (descriptor >= 0) ::close(descriptor);
    }
    ::close(folder);
}

}  // namespace froze
