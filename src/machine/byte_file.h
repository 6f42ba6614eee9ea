#pragma once
#include <cstdint>
#include <cstdio>
#include <string>

namespace froze {

// File number 1: byte access to one file of the working directory. Opening never creates a file;
// a missing file, one that cannot be opened, or a name that is no regular file reads as empty.
class ByteFile {
public:
    ByteFile() = default;
    ByteFile(const ByteFile&) = delete;
    ByteFile& operator=(const ByteFile&) = delete;
    ~ByteFile() { close(); }
    void open(const std::string& name);
    void close();
    std::int32_t length() const { return length_; }
    std::string read(std::int32_t count);  // the next bytes, fewer near the end
    void skip(std::int32_t count);         // moves on as read() would, without reading
    std::int32_t nextPosition() const { return position_ + 1; }
    bool atEnd() const { return position_ >= length_; }

private:
    std::FILE* file_ = nullptr;
    std::int32_t length_ = 0;
    std::int32_t position_ = 0;
};

}  // namespace froze
