#pragma once
#include <cstdint>
#include <vector>

#include "canvas.h"

namespace froze::pictures {

// An application icon: straight (not premultiplied) RGBA, 8 bits each, rows top to bottom.
struct Icon {
    int size = 0;
    std::vector<std::uint8_t> rgba;
};

// The top-left `crop` x `crop` square of `canvas`, averaged down to `artSize` pixels, cut to a
// rounded square and centred on a transparent `size` x `size` icon. Throws std::invalid_argument
// unless 0 < artSize <= crop, crop fits the canvas and artSize <= size.
Icon makeIcon(const Canvas& canvas, int crop, int artSize, int size);

}  // namespace froze::pictures
