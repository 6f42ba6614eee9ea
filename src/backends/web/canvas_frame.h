#pragma once
#include <cstdint>
#include <vector>

namespace froze {

class Screen;

// The picture the canvas shows. The game redraws its screen on every pass, so Screen's version
// moves far more often than the picture does; this tells real changes apart, cheaply.
class CanvasFrame {
public:
    // Takes in the screen's picture; false when it is the one already shown.
    bool update(const Screen& screen);

    int width() const { return width_; }
    int height() const { return height_; }
    // One attribute per pixel, row by row, and its colour as 0xAARRGGBB.
    const std::vector<std::uint8_t>& attributes() const { return attributes_; }
    const std::vector<std::uint32_t>& colours() const { return colours_; }

private:
    bool valid_ = false;
    int width_ = 0, height_ = 0;
    std::vector<std::uint8_t> attributes_;
    std::vector<std::uint32_t> colours_;
    std::vector<std::uint16_t> cells_;  // the text screen's characters and attributes
    std::vector<std::uint8_t> newAttributes_;
    std::vector<std::uint32_t> newColours_;
    std::vector<std::uint16_t> newCells_;
};

}  // namespace froze
