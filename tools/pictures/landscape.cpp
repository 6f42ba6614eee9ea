/*
 * Paints winter scenery onto the canvas of a SceneDrawing: peaks, snow hills, a spruce and a
 * snowman. Each command first takes its arguments from the ScriptLine in a fixed order, then works
 * in pixels with y growing downwards and paints back to front, so later strokes cover earlier
 * ones. Light comes from the right throughout, so right-hand faces are brighter and the shadows on
 * the snow lie to the left. The commands share no state but the canvas, and mountains alone draws
 * random numbers, seeded from its line.
 */
#include "scene_commands.h"

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

namespace froze::pictures {

namespace {

// Smooth 1D value noise in [0, 1], the same for the same seed.
float valueNoise(float x, unsigned seed) {
    // Hashes a lattice point and the seed to a value in [0, 1]. The arithmetic is unsigned, so
    // overflow wraps, where signed overflow would be undefined.
    auto lattice = [seed](int i) {
        unsigned h = static_cast<unsigned>(i) * 374761393u + seed * 668265263u;
        h = (h ^ (h >> 13)) * 1274126177u;
        return static_cast<float>((h ^ (h >> 16)) & 0xFFFF) / 65535.0f;
    };
    const int i = static_cast<int>(std::floor(x));
    // s has zero slope at both lattice points, so neighbouring spans join without a kink. For x =
    // 2.25, f is 0.25 and s is 0.0625 * 2.5 = 0.156, still close to lattice(2).
    const float f = x - static_cast<float>(i), s = f * f * (3 - 2 * f);
    return lattice(i) + (lattice(i + 1) - lattice(i)) * s;
}

}  // namespace

// Triangular peaks, lit on their right faces, snow above a ragged snow line.
void mountains(SceneDrawing& scene, ScriptLine& line) {
    const float horizon = line.real(), tallest = line.real();
    const int peaks = line.integer();
    std::mt19937 random(static_cast<unsigned>(line.integer()));
    const Colour rock = line.colour(), snowLit = line.colour(), snowShadow = line.colour();
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    struct Peak {
        float x, height, slope;
    };
    // Peak i lands at random inside the i-th of equal strips, which spreads the peaks out: at
    // width 640 with 8 peaks, peak 2 falls between 160 and 240. The braces evaluate left to right,
    // so the three draws keep their order for a seed.
    std::vector<Peak> list;
    for (int i = 0; i < peaks; ++i)
        list.push_back(
            {static_cast<float>(scene.width()) * (static_cast<float>(i) + unit(random)) / static_cast<float>(peaks),
             tallest * (0.45f + 0.55f * unit(random)), 0.45f + 0.6f * unit(random)});
    const float p1 = unit(random) * 2 * pi, p2 = unit(random) * 2 * pi;
    const unsigned seedBase = static_cast<unsigned>(random());
    for (int x = 0; x < scene.width(); ++x) {
        const auto fx = static_cast<float>(x);
        float top = 0;
        // The first peak stands in as owner where no peak rises above the horizon, since the
        // ripple below may still lift such a column, which then needs an owner to pick its light.
        const Peak* owner = &list.front();
        for (const Peak& peak : list) {
            const float h = peak.height - std::abs(fx - peak.x) * peak.slope;
            if (h > top) top = h, owner = &peak;
        }
        // The ripple of up to 4 pixels comes after the owner is chosen, so it roughens the ridge
        // without moving the border between lit and shadowed faces.
        top += 2.5f * std::sin(fx * 0.21f + p1) + 1.5f * std::sin(fx * 0.53f + p2);
        if (top <= 0) continue;
        const float ridge = horizon - top;
        const bool litFace = fx > owner->x;
        const Colour snowColour = litFace ? snowLit : snowShadow;
        // Fingers of snow reach down the gullies; rock shows between them.
        const float fingers = 18 * valueNoise(fx * 0.18f, seedBase) + 8 * valueNoise(fx * 0.5f, seedBase + 1);
        // This is a depth below the ridge, not a row. With top at 100 it lies between 35 and 61
        // pixels down, so higher columns carry deeper snow.
        const float snowLine = top * 0.35f + fingers;
        for (int y = static_cast<int>(ridge); y < static_cast<int>(horizon) + 40 && y < scene.height(); ++y) {
            const float depth = static_cast<float>(y) - ridge;
            const float snow = std::clamp((snowLine - depth) / 3.0f, 0.0f, 1.0f);
            const Colour c = mix(rock, snowColour, snow);
            // The ridge falls between rows, so its first pixels are blended by the part they
            // cover. For ridge 100.3, row 100 gets 0.7, row 101 gets 1 and the rows from 102 on
            // are set outright.
            if (static_cast<float>(y) > ridge + 1)
                scene.canvas().set(x, y, c);
            else
                scene.canvas().blend(x, y, c, std::clamp(static_cast<float>(y + 1) - ridge, 0.0f, 1.0f));
        }
    }
}

// A snow hill: bright crest, shadow below it, slopes facing the light a little brighter.
void hill(SceneDrawing& scene, ScriptLine& line) {
    const float base = line.real(), amplitude = line.real(), frequency = line.real(), phase = line.real();
    const Colour lit = line.colour(), shadow = line.colour();
    const float depth = line.real();
    // The second wave is 2.7 times as fast, so its bumps do not repeat in step with the first. The
    // crest stays within 1.35 amplitudes of base.
    auto crest = [=](float x) {
        return base + amplitude * std::sin(x * frequency + phase) +
               amplitude * 0.35f * std::sin(x * frequency * 2.7f + phase * 1.3f);
    };
    for (int x = 0; x < scene.width(); ++x) {
        const float top = crest(static_cast<float>(x));
        // Rows grow downwards, so a positive slope means the ground falls to the right, towards
        // the light. A difference of 1 over these 4 pixels gives 0.6, which takes 0.21 off t below
        // and so brightens the snow.
        const float slope =
            std::clamp((crest(static_cast<float>(x + 2)) - crest(static_cast<float>(x - 2))) * 0.6f, -1.0f, 1.0f);
        for (int y = std::max(0, static_cast<int>(top)); y < scene.height(); ++y) {
            const float t = std::clamp((static_cast<float>(y) - top) / depth, 0.0f, 1.0f);
            Colour c = mix(lit, shadow, std::clamp(t - 0.35f * slope, 0.0f, 1.0f));
            if (static_cast<float>(y) < top + 1.5f) c = mix(c, Colour{255, 255, 255}, 0.35f);
            scene.canvas().blend(x, y, c, std::clamp(static_cast<float>(y + 1) - top, 0.0f, 1.0f));
        }
    }
}

// A spruce of stacked tiers, snow on each tier and on its lit side, a shadow on the snow.
void tree(SceneDrawing& scene, ScriptLine& line) {
    const float x0 = line.real(), ground = line.real(), tall = line.real();
    const Colour needles = line.colour(), snow = line.colour(), shade = line.colour();
    scene.fillShape({static_cast<int>(x0 - tall), static_cast<int>(ground - 5), static_cast<int>(x0 + 2),
                     static_cast<int>(ground + 5)},
                    shade, [=](float x, float y) {
                        const float dx = (x - (x0 - tall * 0.45f)) / (tall * 0.55f), dy = (y - ground) / 3.5f;
                        return dx * dx + dy * dy < 1;
                    });
    const float top = ground - tall;
    const int tiers = std::max(3, static_cast<int>(tall / 11));
    for (int y = static_cast<int>(top); y <= static_cast<int>(ground); ++y) {
        const float along = (static_cast<float>(y) - top) / tall;
        const float tier = along * static_cast<float>(tiers);
        const float within = tier - std::floor(tier);
        // within runs from 0 at the top of a tier towards 1 at its foot, then drops back, and that
        // jump makes the stacked outline. With tall at 44 the half width is about 3.5 in row 10
        // and 2.25 in row 11, where the second tier starts.
        const float half = tall * 0.3f * along * (0.5f + 0.5f * within) + 0.6f;
        for (int x = static_cast<int>(x0 - half - 1); x <= static_cast<int>(x0 + half + 1); ++x) {
            const float dx = static_cast<float>(x) + 0.5f - x0;
            if (std::abs(dx) > half) continue;
            const bool snowy = (within < 0.25f && dx > -half * 0.4f) || (dx > half - 1.6f && within < 0.6f);
            scene.canvas().set(x, y, snowy ? snow : needles);
        }
    }
    for (int y = static_cast<int>(ground) - 2; y <= static_cast<int>(ground) + 1; ++y)
        scene.canvas().set(static_cast<int>(x0), y, needles);
}

// A snowman lit from the right, with a party hat.
void snowman(SceneDrawing& scene, ScriptLine& line) {
    const float x0 = line.real(), ground = line.real(), size = line.real();
    const Colour body = line.colour(), shade = line.colour(), hat = line.colour(), scarf = line.colour(),
                 coal = line.colour(), carrot = line.colour(), pompom = line.colour();
    struct Ball {
        float y, r;
    };
    const float r1 = size * 0.5f, r2 = size * 0.36f, r3 = size * 0.26f;
    // The factor 0.8 sinks each upper ball into the one beneath it. At size 100 the radii are 50,
    // 36 and 26 and the centres lie 50, 128.8 and 178.4 above the ground.
    const Ball balls[3] = {
        {ground - r1, r1}, {ground - 2 * r1 - r2 * 0.8f, r2}, {ground - 2 * r1 - r2 * 1.6f - r3 * 0.8f, r3}};
    scene.fillShape({static_cast<int>(x0 - size * 1.2f), static_cast<int>(ground - 6),
                     static_cast<int>(x0 + size * 0.4f), static_cast<int>(ground + 6)},
                    shade, [=](float x, float y) {
                        const float dx = (x - (x0 - size * 0.35f)) / (size * 0.75f), dy = (y - ground) / 5;
                        return dx * dx + dy * dy < 1;
                    });
    for (const Ball& ball : balls) {
        for (int y = static_cast<int>(ball.y - ball.r - 1); y <= static_cast<int>(ball.y + ball.r + 1); ++y)
            for (int x = static_cast<int>(x0 - ball.r - 1); x <= static_cast<int>(x0 + ball.r + 1); ++x) {
                const float dx = (static_cast<float>(x) + 0.5f - x0) / ball.r,
                            dy = (static_cast<float>(y) + 0.5f - ball.y) / ball.r;
                if (dx * dx + dy * dy > 1) continue;
                // Brightest to the upper right: the centre gets 0.75, the far left edge 0.15 and
                // the far right edge clamps to 1.
                const float light = std::clamp(0.75f + 0.6f * dx - 0.4f * dy, 0.0f, 1.0f);
                scene.canvas().set(x, y, mix(shade, body, light));
            }
    }
    const Ball& head = balls[2];
    for (int x = static_cast<int>(x0 - r3 * 0.95f); x <= static_cast<int>(x0 + r3 * 0.95f); ++x)
        for (int y = static_cast<int>(head.y + r3 * 0.7f); y <= static_cast<int>(head.y + r3 * 1.05f); ++y)
            scene.canvas().set(x, y, scarf);
    for (int y = static_cast<int>(head.y + r3 * 0.8f); y <= static_cast<int>(head.y + r3 * 1.9f); ++y)
        for (int x = static_cast<int>(x0 + r3 * 0.3f); x <= static_cast<int>(x0 + r3 * 0.6f); ++x)
            scene.canvas().set(x, y, scarf);
    auto dot = [&](float x, float y, Colour c) {
        scene.canvas().set(static_cast<int>(x), static_cast<int>(y), c),
            scene.canvas().set(static_cast<int>(x) + 1, static_cast<int>(y), c);
        scene.canvas().set(static_cast<int>(x), static_cast<int>(y) + 1, c),
            scene.canvas().set(static_cast<int>(x) + 1, static_cast<int>(y) + 1, c);
    };
    dot(x0 - r3 * 0.4f, head.y - r3 * 0.25f, coal);
    dot(x0 + r3 * 0.25f, head.y - r3 * 0.25f, coal);
    for (int i = 0; i < 5; ++i)
        dot(x0 - r3 * 0.5f + static_cast<float>(i) * r3 * 0.22f,
            head.y + r3 * 0.35f + (i == 0 || i == 4 ? -1.0f : 1.0f), coal);
    for (int d = 0; d < static_cast<int>(r3 * 0.9f); ++d)
        for (int t = -1; t <= 1; ++t)
            if (static_cast<float>(std::abs(t)) <= 1 - static_cast<float>(d) / (r3 * 0.9f) + 0.4f)
                scene.canvas().set(static_cast<int>(x0) + d, static_cast<int>(head.y + r3 * 0.05f) + t, carrot);
    for (int i = 0; i < 3; ++i) dot(x0 - 1, balls[1].y - r2 * 0.5f + static_cast<float>(i) * r2 * 0.45f, coal);
    const float hatBottom = head.y - r3 * 0.75f, hatTop = hatBottom - size * 0.55f;
    scene.fillShape(
        {static_cast<int>(x0 - r3), static_cast<int>(hatTop), static_cast<int>(x0 + r3), static_cast<int>(hatBottom)},
        hat, [=](float x, float y) {
            const float t = (y - hatTop) / (hatBottom - hatTop);
            return t >= 0 && t <= 1 && std::abs(x - x0) < t * r3 * 0.75f;
        });
    // Quarters are exact in binary, so t takes 0.25, 0.5 and 0.75 and stops at 1, leaving the brim
    // free of dots.
    for (float t = 0.25f; t < 1; t += 0.25f)
        for (int x = static_cast<int>(x0 - t * r3 * 0.75f) + 1; x < static_cast<int>(x0 + t * r3 * 0.75f); x += 2)
            scene.canvas().set(x, static_cast<int>(hatTop + t * (hatBottom - hatTop)), pompom);
    scene.fillShape({static_cast<int>(x0 - 5), static_cast<int>(hatTop - 5), static_cast<int>(x0 + 5),
                     static_cast<int>(hatTop + 5)},
                    pompom, [=](float x, float y) { return std::hypot(x - x0, y - hatTop) < 4; });
    const Ball& middle = balls[1];
    for (int side = -1; side <= 1; side += 2)
        for (int d = 0; d < static_cast<int>(size * 0.55f); ++d) {
            // The arm starts inside the middle ball, at 0.9 of its radius, so no gap shows. It
            // rises 0.55 pixels a column, and painting two rows keeps the steps joined.
            const int x = static_cast<int>(x0 + static_cast<float>(side) * (r2 * 0.9f + static_cast<float>(d))),
                      y = static_cast<int>(middle.y - static_cast<float>(d) * 0.55f);
            scene.canvas().set(x, y, coal), scene.canvas().set(x, y + 1, coal);
            if (d == static_cast<int>(size * 0.4f))
                scene.canvas().set(x, y - 3, coal), scene.canvas().set(x, y - 2, coal),
                    scene.canvas().set(x, y - 1, coal);
        }
}

}  // namespace froze::pictures
