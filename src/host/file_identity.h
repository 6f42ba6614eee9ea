#pragma once
#include <cstdint>
#include <string>

namespace froze {

// What a path names, so that two paths can be told to be one file: an existing file by its
// device and number, a missing one by the full path it would be created at (links followed,
// a link that leads nowhere included).
struct FileIdentity {
    enum class Kind { Missing, Regular, Other };  // Other: a folder, a device, a pipe
    Kind kind = Kind::Missing;
    std::uint64_t device = 0;
    std::uint64_t number = 0;
    std::string createdAt;  // Missing only

    // Only files that writing would replace count: a device or a pipe is no file of its own.
    bool sameFileAs(const FileIdentity& other) const {
        if (kind != other.kind) return false;
        if (kind == Kind::Missing) return createdAt == other.createdAt;
        return kind == Kind::Regular && device == other.device && number == other.number;
    }
};

FileIdentity identifyFile(const std::string& path);
// The file that standard input reads, when the shell gave it one (`< file`).
FileIdentity identifyStandardInput();
// The file that standard output writes, when the shell gave it one (`> file`).
FileIdentity identifyStandardOutput();

}  // namespace froze
