#pragma once
#include <cstdint>

namespace froze {

// 256 glyphs in code page 437 order, 8 pixels wide, `height` bytes each, the top row first and
// the leftmost pixel in the high bit.
struct Font {
    int height;
    const std::uint8_t* glyphs;
    const std::uint8_t* glyph(unsigned char code) const { return glyphs + code * height; }
};

const Font& vgaFont8x16();
const Font& biosFont8x8();

}  // namespace froze
