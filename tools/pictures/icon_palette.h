#pragma once
#include <array>
#include <cstdint>
#include <vector>

#include "icon.h"

namespace froze::pictures {

// An icon in at most 256 colours: straight RGBA palette entries, one index a pixel.
struct PaletteIcon {
    int size = 0;
    std::vector<std::array<std::uint8_t, 4>> palette;
    std::vector<std::uint8_t> indices;
};

// The icon's own colours where it has at most `paletteSize` (every pixel exact); else that many
// chosen for it by median cut and refined by k-means, each pixel taking the nearest,
// transparent pixels staying transparent. Entries that are not opaque come first, as PNG's tRNS
// wants them. Fewer colours pack smaller. Throws std::invalid_argument unless 2 <= paletteSize
// <= 256.
PaletteIcon paletteIcon(const Icon& icon, std::size_t paletteSize = 256);

}  // namespace froze::pictures
