/*
 * Looks up and shortens files by name, following links.
 */
#include "host/file_length.h"

#include <sys/stat.h>
#include <unistd.h>

namespace froze {

std::optional<std::uintmax_t> regularFileLength(const std::string& path) {
    struct stat status {};
    if (stat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) return std::nullopt;
    return static_cast<std::uintmax_t>(status.st_size);
}

// truncate lengthens a shorter file with zero bytes, so `length` should not exceed the present
// size.
bool cutFile(const std::string& path, std::uintmax_t length) {
    return truncate(path.c_str(), static_cast<off_t>(length)) == 0;
}

}  // namespace froze
