#pragma once
#include <vector>

#include "backends/present/shown_frame.h"
#include "backends/window/picture_layout.h"

namespace froze {

// What draws the shown frame into the window, scaled as PictureLayout says.
class WindowPicture {
public:
    virtual ~WindowPicture() = default;
    // Draws the `changed` rectangles of `frame`, or with `everything` the whole picture and the
    // bars around it (a new window size, an expose). False when nothing could be drawn.
    virtual bool show(const ShownFrame& frame, const std::vector<PixelRect>& changed, bool everything) = 0;
    // The drawing device lost what it held (its targets, or with `allTextures` every texture).
    virtual void lost(bool allTextures) = 0;
    // Whole multiples of the screen's pixels only (the player's choice), from the next picture on.
    void keepWholePixels(bool wholePixelsOnly) { wholePixelsOnly_ = wholePixelsOnly; }

protected:
    bool wholePixelsOnly_ = false;
};

}  // namespace froze
