/*
 * Paints the sky: a background gradient, round glows, aurora curtains and a moon. gradient
 * replaces the pixels of the whole canvas, so it belongs before the others in a script. glow and
 * aurora add light to what is there, so overlapping ones grow brighter, while the moon is blended
 * over it as two shapes.
 */
#include "scene_commands.h"

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

namespace froze::pictures {

// gradient Y COLOUR Y COLOUR ...: the whole width, top to bottom.
void gradient(SceneDrawing& scene, ScriptLine& line) {
    std::vector<std::pair<float, Colour>> stops;
    while (line.more()) {
        const float y = line.real();
        stops.emplace_back(y, line.colour());
    }
    if (stops.empty()) line.fail("needs at least one stop");
    for (int y = 0; y < scene.height(); ++y) {
        const auto fy = static_cast<float>(y);
        Colour c = stops.front().second;
        // The last stop at or above the row decides, as later rounds overwrite earlier ones. With
        // stops at 0, 100 and 300, row 200 first gets the colour of 100, then the half-way mix of
        // 100 and 300. Rows above the first stop keep its colour; rows below the last get the last
        // colour through the clamp.
        for (std::size_t i = 1; i < stops.size(); ++i) {
            if (fy >= stops[i - 1].first)
                c = mix(stops[i - 1].second, stops[i].second,
                        std::clamp((fy - stops[i - 1].first) / (stops[i].first - stops[i - 1].first), 0.0f, 1.0f));
        }
        for (int x = 0; x < scene.width(); ++x) scene.canvas().set(x, y, c);
    }
}

// glow X Y RADIUS COLOUR STRENGTH: light falls off with the square of the distance left to the
// rim, so half-way out a quarter remains.
void glow(SceneDrawing& scene, ScriptLine& line) {
    const float cx = line.real(), cy = line.real(), radius = line.real();
    const Colour colour = line.colour();
    const float strength = line.real();
    for (int y = 0; y < scene.height(); ++y)
        for (int x = 0; x < scene.width(); ++x) {
            const float d = std::hypot(static_cast<float>(x) - cx, static_cast<float>(y) - cy) / radius;
            if (d < 1) scene.canvas().add(x, y, colour * (strength * (1 - d) * (1 - d)));
        }
}

// Curtains of light: a sharp lower hem along a wave, rays that fade upwards.
void aurora(SceneDrawing& scene, ScriptLine& line) {
    const float from = line.real(), to = line.real();
    const float base = line.real(), amplitude = line.real(), reach = line.real();
    const Colour low = line.colour(), high = line.colour();
    const float strength = line.real();
    std::mt19937 random(static_cast<unsigned>(line.integer()));
    std::uniform_real_distribution<float> phase(0, 2 * pi);
    // The order of these draws is part of the picture: swapping two changes the curtain that a
    // seed gives.
    const float p1 = phase(random), p2 = phase(random), p3 = phase(random), p4 = phase(random), p5 = phase(random),
                p6 = phase(random), p7 = phase(random);
    for (int x = 0; x < scene.width(); ++x) {
        const auto fx = static_cast<float>(x);
        // The weights add up to 1, so the hem stays within amplitude of base.
        const float hem = base + amplitude * (0.5f * std::sin(fx * 0.013f + p1) + 0.35f * std::sin(fx * 0.031f + p2) +
                                              0.15f * std::sin(fx * 0.071f + p3));
        // Ray brightness runs between 0.1 and 1.
        const float rays = 0.55f + 0.45f * (0.5f * std::sin(fx * 0.19f + p4) + 0.3f * std::sin(fx * 0.43f + p5) +
                                            0.2f * std::sin(fx * 0.97f + p6));
        const float across = (fx - from) / (to - from);
        if (across <= 0 || across >= 1) continue;
        // The half sine brings the light to nothing at both ends of the curtain, with its peak
        // near the middle.
        const float envelope = std::sin(pi * across) * (0.75f + 0.25f * std::sin(fx * 0.02f + p7));
        for (int y = 0; y < scene.height(); ++y) {
            // Rows count downwards, so a positive value lies above the hem.
            const float above = hem - static_cast<float>(y);
            // Below the hem the light drops to about 37% every 2.5 pixels; above it, every reach
            // pixels.
            const float fall = above < 0 ? std::exp(above / 2.5f) : std::exp(-above / reach);
            const Colour c = mix(low, high, std::clamp(above / (reach * 1.2f), 0.0f, 1.0f));
            scene.canvas().add(x, y, c * (fall * rays * envelope * strength));
        }
    }
}

// A crescent lit from the right; the dark part of the disc shows faintly.
void moon(SceneDrawing& scene, ScriptLine& line) {
    const float cx = line.real(), cy = line.real(), r = line.real();
    const Colour lit = line.colour(), dark = line.colour();
    const Rect bounds{static_cast<int>(cx - r - 1), static_cast<int>(cy - r - 1), static_cast<int>(cx + r + 1),
                      static_cast<int>(cy + r + 1)};
    auto inDisc = [=](float x, float y) { return std::hypot(x - cx, y - cy) < r; };
    // The whole disc goes first, since the crescent is blended over it.
    scene.fillShape(bounds, dark, inDisc);
    // The crescent is the disc without a slightly smaller circle shifted left and up: for a radius
    // of 50, one of radius 46 moved 21 left and 9 up.
    scene.fillShape(bounds, lit, [=](float x, float y) {
        return inDisc(x, y) && std::hypot(x - (cx - r * 0.42f), y - (cy - r * 0.18f)) > r * 0.92f;
    });
}

}  // namespace froze::pictures
