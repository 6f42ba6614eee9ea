#pragma once
#include <cstdint>
#include <cstdio>
#include <string>

namespace froze {

// Opens `name` for reading only when it is a regular file, without creating anything and without
// waiting on a pipe; its length goes to `length`. Null for anything else.
std::FILE* openRegularFileForReading(const std::string& name, std::int64_t& length);

// Moves an open file to byte `position`; false when it cannot.
bool seekTo(std::FILE* file, std::int64_t position);

// Removes `name` only when it is, at this moment, a regular file of length 0 that can be opened:
// never a link, a folder, a device, a file that could not be read or one that is not empty.
void removeEmptyFile(const std::string& name);

}  // namespace froze
