/*
 * Reads a file block by block into a string and hands back errno and an over-limit flag with it.
 */
#include "common/whole_file.h"

#include <cerrno>
#include <cstdio>

namespace froze {

WholeFile readWholeFile(const std::string& path, std::size_t maximumBytes) {
    WholeFile whole;
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) {
        whole.error = errno;
        return whole;
    }
    char buffer[65536];
    // The size is tested before each read, so the bytes can pass the limit by up to one buffer;
    // exactly the limit is not too long.
    for (std::size_t got; whole.bytes.size() <= maximumBytes && (got = std::fread(buffer, 1, sizeof buffer, file)) > 0;)
        whole.bytes.append(buffer, got);
    if (std::ferror(file)) whole.error = errno ? errno : EIO;
    std::fclose(file);
    whole.tooLong = whole.bytes.size() > maximumBytes;
    return whole;
}

}  // namespace froze
