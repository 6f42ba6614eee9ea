#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "canvas.h"

namespace froze::pictures {

// Writes an uncompressed 4-bit BMP with the 40-byte information header; false if it cannot.
bool writeBmp(const std::string& path, int width, int height, const Palette& palette,
              const std::vector<std::uint8_t>& attributes);

}  // namespace froze::pictures
