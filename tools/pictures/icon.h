#pragma once
#include <array>
#include <cstdint>
#include <vector>

#include "canvas.h"

namespace froze::pictures {

// An application icon: straight (not premultiplied) RGBA, 8 bits each, rows top to bottom.
struct Icon {
    int size = 0;
    std::vector<std::uint8_t> rgba;
};

// The top-left `crop` x `crop` square of `canvas`, averaged down (or enlarged, each pixel a block)
// to `artSize` pixels, cut to a rounded square and centred on a transparent `size` x `size` icon.
// Throws std::invalid_argument unless 0 < artSize <= size and crop fits the canvas.
Icon makeIcon(const Canvas& canvas, int crop, int artSize, int size);

// The icon laid over an opaque `background`: for launchers that cut their own shape out of the
// whole square, so that none of it may be transparent.
Icon onBackground(const Icon& icon, std::array<std::uint8_t, 3> background);

}  // namespace froze::pictures
