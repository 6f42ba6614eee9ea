#pragma once
#include <cstdint>
#include <string>

namespace froze {

// What tells two versions of a file apart without keeping its bytes: its length and CRC-32.
struct FileFingerprint {
    std::int64_t size = 0;
    std::uint32_t crc32 = 0;
    bool operator==(const FileFingerprint&) const = default;
};

// CRC-32 (the one of zip and PNG) of `bytes`, continuing from `crc` of the bytes before them.
std::uint32_t crc32Of(const std::string& bytes, std::uint32_t crc = 0);

// The fingerprint of the file as the game reads it: a missing file, or one that is no regular
// file, reads as empty.
FileFingerprint fingerprintOf(const std::string& name);

}  // namespace froze
