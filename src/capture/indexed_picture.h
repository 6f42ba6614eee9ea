#pragma once
#include <cstdint>
#include <vector>

namespace froze {

class Screen;

// The unscaled screen as a screenshot holds it: each pixel its attribute, and all 256 colours of
// the current palette at 8 bits (red, green, blue), whatever the mode.
struct IndexedPicture {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> colours;  // 256 x 3
    std::vector<std::uint8_t> indices;  // width x height
};

IndexedPicture indexedPictureOf(const Screen& screen);

}  // namespace froze
