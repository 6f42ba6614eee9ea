#include "backends/window/picture_layout.h"

#include <algorithm>
#include <cmath>

namespace froze {

PixelRect pictureRect(int width, int height) {
    PixelRect rect;
    if (static_cast<long long>(width) * 3 >= static_cast<long long>(height) * 4) {
        rect.height = height;
        rect.width = static_cast<int>(static_cast<long long>(height) * 4 / 3);
    } else {
        rect.width = width;
        rect.height = static_cast<int>(static_cast<long long>(width) * 3 / 4);
    }
    rect.x = (width - rect.width) / 2;
    rect.y = (height - rect.height) / 2;
    return rect;
}

int upscaleFactor(int size, int wanted, int maxFactor) {
    if (size <= 0) return 1;
    const int nearest = static_cast<int>((static_cast<long long>(wanted) + size / 2) / size);
    return std::max(1, std::min(nearest, maxFactor));
}

PictureLayout layoutPicture(int frameWidth, int frameHeight, int windowWidth, int windowHeight, int maxFactorX,
                            int maxFactorY, bool wholePixelsOnly) {
    PictureLayout layout;
    layout.picture = pictureRect(windowWidth, windowHeight);
    // Other shapes take their 4:3 from unequal pixels, which no whole factor gives.
    const bool fourByThree =
        frameWidth > 0 && static_cast<long long>(frameWidth) * 3 == static_cast<long long>(frameHeight) * 4;
    if (wholePixelsOnly && fourByThree) {
        const int whole = std::min({layout.picture.width / frameWidth, maxFactorX, maxFactorY});
        if (whole >= 1) {
            const int width = frameWidth * whole, height = frameHeight * whole;
            layout.picture = PixelRect{(windowWidth - width) / 2, (windowHeight - height) / 2, width, height};
            layout.factorX = layout.factorY = whole;
            return layout;
        }
    }
    layout.factorX = upscaleFactor(frameWidth, layout.picture.width, maxFactorX);
    layout.factorY = upscaleFactor(frameHeight, layout.picture.height, maxFactorY);
    return layout;
}

namespace {

// The span of window pixels along one axis whose linear sample reads an enlarged pixel in
// [first, end): a window pixel at X samples the enlarged picture at (X + 0.5) / scale - 0.5 and
// blends the two pixels around it.
void windowSpan(double first, double end, double scale, int pictureStart, int pictureSize, int& from, int& to) {
    // One pixel more each way for the rounding of the scaling's fixed-point arithmetic.
    from = static_cast<int>(std::floor((first - 0.5) * scale - 0.5)) - 1;
    to = static_cast<int>(std::ceil((end + 0.5) * scale - 0.5)) + 1;
    from = std::clamp(from, 0, pictureSize) + pictureStart;
    to = std::clamp(to, 0, pictureSize) + pictureStart;
}

}  // namespace

PixelRect windowAreaOf(const PictureLayout& layout, int frameWidth, int frameHeight, const PixelRect& changed) {
    if (changed.empty() || frameWidth <= 0 || frameHeight <= 0) return {};
    const double scaleX = static_cast<double>(layout.picture.width) / (frameWidth * layout.factorX);
    const double scaleY = static_cast<double>(layout.picture.height) / (frameHeight * layout.factorY);
    int left = 0, right = 0, top = 0, bottom = 0;
    windowSpan(static_cast<double>(changed.x) * layout.factorX,
               static_cast<double>(changed.x + changed.width) * layout.factorX, scaleX, layout.picture.x,
               layout.picture.width, left, right);
    windowSpan(static_cast<double>(changed.y) * layout.factorY,
               static_cast<double>(changed.y + changed.height) * layout.factorY, scaleY, layout.picture.y,
               layout.picture.height, top, bottom);
    return PixelRect{left, top, right - left, bottom - top};
}

}  // namespace froze
