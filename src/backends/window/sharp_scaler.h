#pragma once
#include <cstdint>
#include <vector>

#include "backends/window/picture_layout.h"

namespace froze {

// Scales the shown frame (0xAARRGGBB words) as PictureLayout says, in software: each window pixel
// is worked out straight from the two frame pixels around it on each axis, with the weights that
// the whole-factor enlargement followed by the linear step give it. Any part of the picture comes
// out exactly as it does when the whole picture is scaled, so changed areas can be drawn alone.
class SharpScaler {
public:
    void prepare(int frameWidth, int frameHeight, const PictureLayout& layout);
    // Writes the window pixels of `area` (window coordinates, within the picture) into `target`,
    // the window's pixels with rows of `pitch` words.
    void scale(const std::uint32_t* frame, const PixelRect& area, std::uint32_t* target, std::size_t pitch) const;

private:
    // One window column (or row): the two frame columns it blends and the second one's weight
    // out of 256.
    struct Tap {
        int first = 0, second = 0;
        std::uint32_t weight = 0;
    };
    static std::vector<Tap> taps(int frameSize, int factor, int pictureSize);

    int frameWidth_ = 0;
    PixelRect picture_;
    std::vector<Tap> columns_, rows_;
};

}  // namespace froze
