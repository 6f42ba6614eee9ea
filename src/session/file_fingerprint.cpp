#include "session/file_fingerprint.h"

#include <array>

#include "machine/byte_file.h"

namespace froze {

namespace {

constexpr std::int32_t chunkBytes = 64 * 1024;

std::array<std::uint32_t, 256> makeCrcTable() {
    std::array<std::uint32_t, 256> table{};
    for (std::uint32_t n = 0; n < 256; ++n) {
        std::uint32_t c = n;
        for (int bit = 0; bit < 8; ++bit) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        table[n] = c;
    }
    return table;
}

}  // namespace

std::uint32_t crc32Of(const std::string& bytes, std::uint32_t crc) {
    static const std::array<std::uint32_t, 256> table = makeCrcTable();
    crc = ~crc;
    for (const char byte : bytes) crc = table[(crc ^ static_cast<unsigned char>(byte)) & 0xFFu] ^ (crc >> 8);
    return ~crc;
}

FileFingerprint fingerprintOf(const std::string& name) {
    ByteFile file;
    file.open(name);
    FileFingerprint fingerprint;
    for (std::string chunk = file.read(chunkBytes); !chunk.empty(); chunk = file.read(chunkBytes)) {
        fingerprint.size += static_cast<std::int64_t>(chunk.size());
        fingerprint.crc32 = crc32Of(chunk, fingerprint.crc32);
    }
    return fingerprint;
}

}  // namespace froze
