#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace froze {

// What tells two versions of a file apart without keeping its bytes: its length and the CRC-32 of
// its first bytes. The game's files are far shorter than that stretch, and the game shows no more
// of any file than of them, so a longer file costs no more time to tell apart.
struct FileFingerprint {
    std::int64_t size = 0;
    std::uint32_t crc32 = 0;
    bool operator==(const FileFingerprint&) const = default;
};

inline constexpr std::size_t fingerprintedBytes = 1024 * 1024;

// CRC-32 (the one of zip and PNG) of `bytes`, continuing from `crc` of the bytes before them.
std::uint32_t crc32Of(std::string_view bytes, std::uint32_t crc = 0);

// The fingerprint of the file as the game finds it: its true length, and the CRC-32 of its first
// fingerprintedBytes. A missing file, or one that is no regular file, reads as empty.
FileFingerprint fingerprintOf(const std::string& name);

}  // namespace froze
