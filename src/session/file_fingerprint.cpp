/*
 * Reduces a file to its length and a CRC-32 of its first bytes. fingerprintOf reads chunk by chunk
 * and hands crc32Of the CRC so far, so the result does not depend on how the reads were split.
 */
#include "session/file_fingerprint.h"

#include <algorithm>
#include <array>

#include "host/files.h"

namespace froze {

namespace {

constexpr std::size_t chunkBytes = 64 * 1024;

std::array<std::uint32_t, 256> makeCrcTable() {
    std::array<std::uint32_t, 256> table{};
    for (std::uint32_t n = 0; n < 256; ++n) {
        std::uint32_t c = n;
        // Bits leave at the low end; each 1 that leaves folds in the reflected CRC-32 polynomial.
        for (int bit = 0; bit < 8; ++bit) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        table[n] = c;
    }
    return table;
}

}  // namespace

std::uint32_t crc32Of(std::string_view bytes, std::uint32_t crc) {
    static const std::array<std::uint32_t, 256> table = makeCrcTable();
    // Undoes the inversion that ended the previous call; a fresh start of 0 becomes all ones.
    crc = ~crc;
    for (const char byte : bytes) crc = table[(crc ^ static_cast<unsigned char>(byte)) & 0xFFu] ^ (crc >> 8);
    return ~crc;
}

FileFingerprint fingerprintOf(const std::string& name) {
    FileFingerprint fingerprint;
    std::FILE* file = openRegularFileForReading(name, fingerprint.size);
    if (!file) return {};
    std::string chunk(chunkBytes, '\0');
    for (std::size_t left = fingerprintedBytes; left > 0;) {
        const std::size_t got = std::fread(chunk.data(), 1, std::min(left, chunk.size()), file);
        if (got == 0) break;
        fingerprint.crc32 = crc32Of(std::string_view(chunk).substr(0, got), fingerprint.crc32);
        left -= got;
    }
    std::fclose(file);
    return fingerprint;
}

}  // namespace froze
