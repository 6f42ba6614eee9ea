#include "platform/byte_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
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

}  // namespace froze
