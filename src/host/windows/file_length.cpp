/*
 * Measures and changes the length of a file on disk, with file system errors turned into an empty
 * or false result.
 */
#include "host/file_length.h"

#include <filesystem>

#include "common/utf8_path.h"

namespace froze {

std::optional<std::uintmax_t> regularFileLength(const std::string& path) {
    const std::filesystem::path file = pathFromUtf8(path);
    std::error_code error;
    if (!std::filesystem::is_regular_file(file, error)) return std::nullopt;
    const std::uintmax_t length = std::filesystem::file_size(file, error);
    if (error) return std::nullopt;
    return length;
}

// A length past the present end makes the file longer, as resize_file works both ways.
bool cutFile(const std::string& path, std::uintmax_t length) {
    std::error_code error;
    std::filesystem::resize_file(pathFromUtf8(path), length, error);
    return !error;
}

}  // namespace froze
