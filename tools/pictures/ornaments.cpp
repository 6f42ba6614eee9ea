/*
 * Draws three decorations: a rimmed panel, a firework and a star. The panel and the star each
 * build a shape test that takes a size, then fill it several times from large to small, so that
 * earlier passes stay visible as rings. The firework instead plots single pixels along curved
 * rays.
 */
#include "scene_commands.h"

#include <algorithm>
#include <cmath>
#include <random>

namespace froze::pictures {

// A rounded panel with a double rim; its inside stays one flat colour.
void panel(SceneDrawing& scene, ScriptLine& line) {
    const float x0 = line.real(), y0 = line.real(), x1 = line.real(), y1 = line.real(), radius = line.real();
    const Colour fill = line.colour(), rim = line.colour(), glint = line.colour();
    // Clamping finds the nearest point of the rectangle inset by radius, and the distance to it
    // gives straight sides and round corners alike. The panel must be at least twice radius wide
    // and high, since std::clamp needs ordered bounds.
    auto inside = [=](float grow) {
        return [=](float x, float y) {
            const float cx = std::clamp(x, x0 + radius, x1 - radius), cy = std::clamp(y, y0 + radius, y1 - radius);
            return std::hypot(x - cx, y - cy) < radius + grow;
        };
    };
    const Rect bounds{static_cast<int>(x0) - 5, static_cast<int>(y0) - 5, static_cast<int>(x1) + 5,
                      static_cast<int>(y1) + 5};
    // Going inwards, the passes leave fill from 4 to 2.5 pixels outside the edge, rim to 1, fill
    // to 0 and glint to 1 inside. Another order would bury a ring.
    scene.fillShape(bounds, fill, inside(4));
    scene.fillShape(bounds, rim, inside(2.5f));
    scene.fillShape(bounds, fill, inside(1));
    scene.fillShape(bounds, glint, inside(0));
    scene.fillShape(bounds, fill, inside(-1));
    scene.keepCalm(bounds);
}

// A burst of sparks that trail back to the centre and droop a little.
void firework(SceneDrawing& scene, ScriptLine& line) {
    const float cx = line.real(), cy = line.real(), radius = line.real();
    const int rays = line.integer();
    const Colour colour = line.colour(), tip = line.colour();
    std::mt19937 random(static_cast<unsigned>(line.integer()));
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    for (int i = 0; i < rays; ++i) {
        // The jitter is at most 0.3 of a step, so rays keep their order: with 10 rays, ray 1
        // points between 36 and 46.8 degrees.
        const float angle = 2 * pi * (static_cast<float>(i) + 0.3f * unit(random)) / static_cast<float>(rays);
        const float reach = radius * (0.75f + 0.25f * unit(random));
        auto at = [&](float t, float& x, float& y) {
            x = cx + std::cos(angle) * reach * t;
            y = cy + std::sin(angle) * reach * t + 0.18f * reach * t * t;
        };
        for (float t = 0.3f; t < 1.0f; t += 2.2f / reach) {
            float x, y;
            at(t, x, y);
            scene.canvas().blend(static_cast<int>(x), static_cast<int>(y), colour, 0.35f + 0.65f * t);
        }
        float x, y;
        at(1.0f, x, y);
        scene.canvas().set(static_cast<int>(x), static_cast<int>(y), tip);
        scene.canvas().set(static_cast<int>(x) + 1, static_cast<int>(y), colour),
            scene.canvas().set(static_cast<int>(x) - 1, static_cast<int>(y), colour);
        scene.canvas().set(static_cast<int>(x), static_cast<int>(y) + 1, colour),
            scene.canvas().set(static_cast<int>(x), static_cast<int>(y) - 1, colour);
    }
    scene.keepCalm({static_cast<int>(cx - radius), static_cast<int>(cy - radius), static_cast<int>(cx + radius),
                    static_cast<int>(cy + radius)});
}

void fivePointStar(SceneDrawing& scene, ScriptLine& line) {
    const float cx = line.real(), cy = line.real(), radius = line.real();
    const Colour fill = line.colour(), outline = line.colour(), shine = line.colour();
    auto star = [=](float size) {
        return [=](float x, float y) {
            // Inside when the point lies within the star polygon (even-odd over its 10 corners).
            bool in = false;
            // j trails i by one corner and starts at 9, which closes the polygon. Even corners are
            // points and odd ones notches, 36 degrees apart from straight up.
            for (int i = 0, j = 9; i < 10; j = i++) {
                const float ri = i % 2 ? size * 0.45f : size, rj = j % 2 ? size * 0.45f : size;
                const float ai = -pi / 2 + static_cast<float>(i) * pi / 5,
                            aj = -pi / 2 + static_cast<float>(j) * pi / 5;
                const float xi = cx + ri * std::cos(ai), yi = cy + ri * std::sin(ai);
                const float xj = cx + rj * std::cos(aj), yj = cy + rj * std::sin(aj);
                // The first test holds only if the edge's ends lie on different sides of y, so yj
                // - yi cannot be 0 in the division.
                if ((yi > y) != (yj > y) && x < (xj - xi) * (y - yi) / (yj - yi) + xi) in = !in;
            }
            return in;
        };
    };
    const Rect bounds{static_cast<int>(cx - radius - 4), static_cast<int>(cy - radius - 4),
                      static_cast<int>(cx + radius + 4), static_cast<int>(cy + radius + 4)};
    scene.fillShape(bounds, outline, star(radius + 3));
    scene.fillShape(bounds, fill, star(radius));
    auto body = star(radius - 3);
    // The shine keeps to the upper left of the smaller star: at radius 40 a point 6 left and 5
    // above the centre sums to -11, below -10, and is lit.
    scene.fillShape(bounds, shine,
                    [=](float x, float y) { return body(x, y) && (x - cx) + (y - cy) < -radius * 0.25f; });
}

}  // namespace froze::pictures
