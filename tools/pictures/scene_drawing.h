#pragma once
#include <functional>
#include <vector>

#include "scene.h"

namespace froze::pictures {

inline constexpr float pi = 3.14159265f;

struct Rect {
    int x0, y0, x1, y1;
    bool contains(int x, int y, int margin = 0) const {
        return x >= x0 - margin && x <= x1 + margin && y >= y0 - margin && y <= y1 + margin;
    }
};

// Fraction of pixel (x, y) inside a shape, from 4 x 4 samples.
float coverage(int x, int y, const std::function<bool(float, float)>& inside);

// What the commands of one script draw on, and the areas that panels, letters and fireworks
// keep free of stars, sparkles and flakes drawn after them.
class SceneDrawing {
public:
    Picture picture;

    Canvas& canvas() { return picture.canvas; }
    int width() const { return picture.canvas.width(); }
    int height() const { return picture.canvas.height(); }

    void keepCalm(Rect area) { calm_.push_back(area); }
    bool isCalm(int x, int y, int margin) const;
    // Blends `colour` over the pixels of `bounds` as far as each lies inside the shape.
    void fillShape(Rect bounds, Colour colour, const std::function<bool(float, float)>& inside);

private:
    std::vector<Rect> calm_;
};

}  // namespace froze::pictures
