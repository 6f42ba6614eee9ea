#include "host/output_file.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>

#include "host/file_length.h"

namespace froze {

namespace {

// Where the last whole line of the file at `path` ends: 0 when it holds none, -1 when it cannot
// be read. (C's streams, not C++'s: those would double the page's program.)
std::intmax_t endOfLastWholeLine(const std::string& path, std::uintmax_t size) {
    std::FILE* in = std::fopen(path.c_str(), "rb");
    if (in == nullptr) return -1;
    char block[4096];
    std::intmax_t found = 0;
    for (std::uintmax_t end = size; end > 0 && found == 0;) {
        const std::uintmax_t count = std::min<std::uintmax_t>(end, sizeof block);
        if (std::fseek(in, static_cast<long>(end - count), SEEK_SET) != 0 ||
            std::fread(block, 1, static_cast<std::size_t>(count), in) != count) {
            found = -1;
            break;
        }
        for (std::uintmax_t at = count; at > 0 && found == 0; --at)
            if (block[at - 1] == '\n') found = static_cast<std::intmax_t>(end - count + at);
        end -= count;
    }
    std::fclose(in);
    return found;
}

}  // namespace

// Once the run has started the file is a plain stream, the same on every system.
bool OutputFile::finish() {
    if (!stream_) return true;
    const bool written = std::fflush(stream_) == 0 && !std::ferror(stream_);
    const bool closed = std::fclose(stream_) == 0;
    stream_ = nullptr;
    return written && closed;
}

bool OutputFile::finishWholeLines() {
    if (!stream_) return true;
    const bool written = std::fflush(stream_) == 0 && !std::ferror(stream_);
    if (written) return finish();
    const int failure = errno;
    const std::uintmax_t size = regularFileLength(path_).value_or(0);
    const std::intmax_t keep = size == 0 ? -1 : endOfLastWholeLine(path_, size);
    if (keep == 0 && created_) {
        discard();
    } else {
        if (keep > 0 && static_cast<std::uintmax_t>(keep) < size) cutFile(path_, static_cast<std::uintmax_t>(keep));
        std::fclose(stream_);
        stream_ = nullptr;
    }
    errno = failure;
    return false;
}

}  // namespace froze
