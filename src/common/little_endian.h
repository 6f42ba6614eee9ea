#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace froze {

// The game's files (pictures, songs, sound) store numbers low byte first, whatever the host does.

// The `size`-byte number at `at`; the bytes must be there.
constexpr std::uint32_t readLittleEndian(std::string_view bytes, std::size_t at, std::size_t size) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < size; ++i)
        value |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + i])) << (8 * i);
    return value;
}

constexpr std::int16_t readInt16LittleEndian(std::string_view bytes, std::size_t at) {
    return static_cast<std::int16_t>(readLittleEndian(bytes, at, 2));
}

// Writes the low `size` bytes of `value` over the bytes at `at`; the bytes must be there.
constexpr void writeLittleEndian(std::string& bytes, std::size_t at, std::uint32_t value, std::size_t size) {
    for (std::size_t i = 0; i < size; ++i) bytes[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

inline void appendLittleEndian(std::string& bytes, std::uint32_t value, std::size_t size) {
    bytes.resize(bytes.size() + size);
    writeLittleEndian(bytes, bytes.size() - size, value, size);
}

// A float's bits and back, as a file stores a float (std::bit_cast does it too, but not every
// C++ library the game is built with has it).
static_assert(sizeof(float) == sizeof(std::uint32_t));
inline std::uint32_t floatBits(float value) {
    std::uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}
inline float floatFromBits(std::uint32_t bits) {
    float value = 0;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

inline void appendInt16LittleEndian(std::string& bytes, std::int16_t value) {
    appendLittleEndian(bytes, static_cast<std::uint16_t>(value), 2);
}

}  // namespace froze
