#pragma once
#include <cstddef>
#include <string>

namespace froze {

// A whole file read into memory, for files the program is handed on the command line.
struct WholeFile {
    std::string bytes;
    int error = 0;         // errno of a failed open or read; 0 when it was read
    bool tooLong = false;  // longer than the limit: not read to its end
};

// Reads the file at `path`, stopping past `maximumBytes` so that a device such as /dev/zero
// cannot fill the memory.
WholeFile readWholeFile(const std::string& path, std::size_t maximumBytes);

}  // namespace froze
