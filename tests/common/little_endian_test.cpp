#include "common/little_endian.h"

#include <gtest/gtest.h>

namespace froze {
namespace {

// Files written on one host are read on another: the byte order is fixed, low byte first.
TEST(LittleEndian, LowByteComesFirstBothWays) {
    const std::string bytes("\x01\x02\x83\xF4", 4);
    EXPECT_EQ(readLittleEndian(bytes, 0, 4), 0xF4830201u);
    EXPECT_EQ(readLittleEndian(bytes, 1, 2), 0x8302u);
    EXPECT_EQ(readInt16LittleEndian(bytes, 2), static_cast<std::int16_t>(-2941));  // 0xF483

    std::string written;
    appendLittleEndian(written, 0xF4830201u, 4);
    appendInt16LittleEndian(written, -2);
    appendLittleEndian(written, 0x12345678u, 2);  // only the low bytes
    EXPECT_EQ(written, std::string("\x01\x02\x83\xF4\xFE\xFF\x78\x56", 8));

    writeLittleEndian(written, 4, 0xABCDu, 2);
    EXPECT_EQ(written.substr(4, 2), "\xCD\xAB");
    EXPECT_EQ(written.size(), 8u);
}

}  // namespace
}  // namespace froze
