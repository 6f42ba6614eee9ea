/*
 * Turns shapes given as inside tests into soft-edged pixels, and tells whether a point lies in or
 * near a calm area.
 */
#include "scene_drawing.h"

#include <algorithm>

namespace froze::pictures {

// The samples sit at 1/8, 3/8, 5/8 and 7/8 of the pixel each way; 4 hits of 16 give 0.25.
float coverage(int x, int y, const std::function<bool(float, float)>& inside) {
    int hits = 0;
    for (int sy = 0; sy < 4; ++sy)
        for (int sx = 0; sx < 4; ++sx)
            hits += inside(static_cast<float>(x) + (static_cast<float>(sx) + 0.5f) / 4,
                           static_cast<float>(y) + (static_cast<float>(sy) + 0.5f) / 4);
    return static_cast<float>(hits) / 16.0f;
}

bool SceneDrawing::isCalm(int x, int y, int margin) const {
    return std::any_of(calm_.begin(), calm_.end(), [&](const Rect& r) { return r.contains(x, y, margin); });
}

void SceneDrawing::fillShape(Rect bounds, Colour colour, const std::function<bool(float, float)>& inside) {
    // Bounds include their last row and column and may reach past the canvas.
    for (int y = std::max(0, bounds.y0); y <= std::min(height() - 1, bounds.y1); ++y)
        for (int x = std::max(0, bounds.x0); x <= std::min(width() - 1, bounds.x1); ++x) {
            const float c = coverage(x, y, inside);
            if (c > 0) canvas().blend(x, y, colour, c);
        }
}

}  // namespace froze::pictures
