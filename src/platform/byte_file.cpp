#include "platform/byte_file.h"

#include <algorithm>
#include <limits>

namespace froze {

void ByteFile::open(const std::string& name) {
    close();
    open_ = true;
    file_ = std::fopen(name.c_str(), "rb");
    if (!file_) return;
    if (std::fseek(file_, 0, SEEK_END) == 0) {
        const long size = std::ftell(file_);
        length_ = static_cast<std::int32_t>(
            std::clamp<long>(size, 0, std::numeric_limits<std::int32_t>::max()));
    }
    std::fseek(file_, 0, SEEK_SET);
}

void ByteFile::close() {
    if (file_) std::fclose(file_);
    file_ = nullptr;
    open_ = false;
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
    return bytes;
}

}  // namespace froze
