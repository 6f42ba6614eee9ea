#pragma once
#include <cstdint>
#include <optional>
#include <string>

namespace froze {

// The length of the regular file that `path` names, through links; nothing for anything else
// (a device, a pipe, a folder) or when it cannot be told.
std::optional<std::uintmax_t> regularFileLength(const std::string& path);

// Cuts the file that `path` names back to its first `length` bytes; false when it cannot.
bool cutFile(const std::string& path, std::uintmax_t length);

}  // namespace froze
