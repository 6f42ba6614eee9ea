#include "machine/byte_file.h"

#include <algorithm>
#include <limits>

#include "host/files.h"

namespace froze {

void ByteFile::open(const std::string& name) {
    close();
    std::int64_t length = 0;
    file_ = openRegularFileForReading(name, length);
    if (file_)
        length_ =
            static_cast<std::int32_t>(std::clamp<std::int64_t>(length, 0, std::numeric_limits<std::int32_t>::max()));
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
    if (!seekTo(file_, static_cast<std::int64_t>(position_) + available)) {
        length_ = position_;
        return;
    }
    position_ += available;
}

}  // namespace froze
