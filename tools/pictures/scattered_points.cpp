/*
 * Scatters pixels, crosses and snowflakes over the scene at places drawn from a generator that the
 * script seeds. Each command reads all its values first, then draws the random numbers of one
 * candidate at a time. Those numbers are drawn before the calm test, so a skipped candidate does
 * not move the ones after it. Calm areas count only once an earlier line has set them, so the
 * order of script lines matters.
 */
#include "scene_commands.h"

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

namespace froze::pictures {

// stars COUNT YMAX SEED COLOUR...: single pixels in colours picked from the list.
void stars(SceneDrawing& scene, ScriptLine& line) {
    // Declarators are evaluated from left to right, which keeps the reads in script order; as
    // arguments of a single call their order would be open.
    const int count = line.integer(), yMax = line.integer();
    std::mt19937 random(static_cast<unsigned>(line.integer()));
    std::vector<Colour> colours;
    while (line.more()) colours.push_back(line.colour());
    if (colours.empty()) line.fail("needs colours");
    for (int i = 0; i < count; ++i) {
        const int x = static_cast<int>(random() % static_cast<unsigned>(scene.width())),
                  y = static_cast<int>(random() % static_cast<unsigned>(yMax));
        // A colour listed twice in the script is picked about twice as often.
        const Colour c = colours[random() % colours.size()];
        if (!scene.isCalm(x, y, 2)) scene.canvas().set(x, y, c);
    }
}

// bigstars COUNT YMAX SEED CORE ARM: a core pixel with four arms of equal length.
void bigStars(SceneDrawing& scene, ScriptLine& line) {
    const int count = line.integer(), yMax = line.integer();
    std::mt19937 random(static_cast<unsigned>(line.integer()));
    const Colour core = line.colour(), arm = line.colour();
    for (int i = 0; i < count; ++i) {
        const int x = static_cast<int>(random() % static_cast<unsigned>(scene.width())),
                  y = static_cast<int>(random() % static_cast<unsigned>(yMax));
        // The arms are 2 to 4 pixels long.
        const int reach = 2 + static_cast<int>(random() % 3);
        // The margin grows with the arms, so at least two pixels stay free between a tip and the
        // calm area.
        if (scene.isCalm(x, y, reach + 2)) continue;
        scene.canvas().set(x, y, core);
        for (int d = 1; d <= reach; ++d) {
            // Only the tip is half blended: a reach of 3 gives 1, 1, 0.5.
            const float fade = d == reach ? 0.5f : 1.0f;
            scene.canvas().blend(x + d, y, arm, fade);
            scene.canvas().blend(x - d, y, arm, fade);
            scene.canvas().blend(x, y + d, arm, fade);
            scene.canvas().blend(x, y - d, arm, fade);
        }
    }
}

// sparkles COUNT YMIN YMAX SEED COLOUR: YMAX itself is left out, so 300 and 340 give rows 300 to
// 339.
void sparkles(SceneDrawing& scene, ScriptLine& line) {
    const int count = line.integer(), yMin = line.integer(), yMax = line.integer();
    std::mt19937 random(static_cast<unsigned>(line.integer()));
    const Colour colour = line.colour();
    for (int i = 0; i < count; ++i) {
        const int x = static_cast<int>(random() % static_cast<unsigned>(scene.width())),
                  y = yMin + static_cast<int>(random() % static_cast<unsigned>(yMax - yMin));
        if (!scene.isCalm(x, y, 2)) scene.canvas().set(x, y, colour);
    }
}

// flakes COUNT SEED BRIGHT DIM: falling snow of four sizes, sparing the calm areas.
void flakes(SceneDrawing& scene, ScriptLine& line) {
    const int count = line.integer();
    std::mt19937 random(static_cast<unsigned>(line.integer()));
    const Colour bright = line.colour(), dim = line.colour();
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    for (int i = 0; i < count; ++i) {
        const int x = static_cast<int>(random() % static_cast<unsigned>(scene.width())),
                  y = static_cast<int>(random() % static_cast<unsigned>(scene.height()));
        const float kind = unit(random);
        // About half the flakes are single pixels, 30% have size 1, 15% size 2 and 5% size 3.
        const int size = kind < 0.5f ? 0 : kind < 0.8f ? 1 : kind < 0.95f ? 2 : 3;
        if (scene.isCalm(x, y, size + 3)) continue;
        scene.canvas().set(x, y, bright);
        if (size == 0) continue;
        const int arm = size == 1 ? 1 : size;
        for (int d = 1; d <= arm; ++d) {
            const Colour c = d == arm && size > 1 ? dim : bright;
            scene.canvas().set(x + d, y, c), scene.canvas().set(x - d, y, c), scene.canvas().set(x, y + d, c),
                scene.canvas().set(x, y - d, c);
            // Size 2 gets four dim diagonal pixels, size 3 eight, at distances 1 and 2.
            if (size >= 2 && d < arm) {
                scene.canvas().set(x + d, y + d, dim), scene.canvas().set(x - d, y - d, dim);
                scene.canvas().set(x + d, y - d, dim), scene.canvas().set(x - d, y + d, dim);
            }
        }
        // The largest flakes get two dim pixels beside each of their four tips.
        if (size == 3) {
            scene.canvas().set(x + 3, y + 1, dim), scene.canvas().set(x + 3, y - 1, dim),
                scene.canvas().set(x - 3, y + 1, dim);
            scene.canvas().set(x - 3, y - 1, dim), scene.canvas().set(x + 1, y + 3, dim),
                scene.canvas().set(x - 1, y + 3, dim);
            scene.canvas().set(x + 1, y - 3, dim), scene.canvas().set(x - 1, y - 3, dim);
        }
    }
}

}  // namespace froze::pictures
