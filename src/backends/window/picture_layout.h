#pragma once
#include "backends/present/pixel_rect.h"

namespace froze {

// Where the screen goes in a window, as a monitor showed every mode: the largest 4:3 rectangle in
// the middle, bars around it. The screen is first enlarged by whole factors (nearest), then
// scaled linearly by no more than about 1.5 either way onto that rectangle, which keeps edges crisp.
struct PictureLayout {
    PixelRect picture;
    int factorX = 1, factorY = 1;
};

// The largest 4:3 rectangle in the middle of `width` x `height`.
PixelRect pictureRect(int width, int height);

// The whole factor that brings `size` nearest to `wanted`: at least 1, at most `maxFactor`.
int upscaleFactor(int size, int wanted, int maxFactor);

// With `wholePixelsOnly`, a 4:3 screen that fits at least once is shown at the largest whole factor
// that fits, every pixel the same size, and nothing is blended.
PictureLayout layoutPicture(int frameWidth, int frameHeight, int windowWidth, int windowHeight, int maxFactorX,
                            int maxFactorY, bool wholePixelsOnly);

// The window pixels that show something of `changed` (in screen pixels), through both steps of
// the scaling, linear blending included; within the picture.
PixelRect windowAreaOf(const PictureLayout& layout, int frameWidth, int frameHeight, const PixelRect& changed);

}  // namespace froze
