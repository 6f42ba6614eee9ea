#pragma once
#include <string>

namespace froze {

class Screen;

// The unscaled screen as an indexed-colour PNG: each pixel value its attribute, the palette the
// current one at 8 bits. Returns false (and writes nothing usable) when the file cannot be written.
bool writeScreenPng(const Screen& screen, const std::string& path);

// 6-bit palette component to 8 bits, as the VGA DAC showed it.
inline int dacTo8Bit(int component) { return (component * 255 + 31) / 63; }

}  // namespace froze
