/*
 * Draws a word in large snowy letters. The text passes through three stages: its glyphs are packed
 * side by side as bits, the bits are scaled to a coverage map over a box of pixels, and a rim is
 * grown around the solid part of that map. The painting then reads the map and the rim in the
 * order shadow, outline, fill, icicles, each over the one before. Positions in the map start at 0
 * and become picture positions by adding the box's corner.
 */
#include "scene_commands.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "machine/fonts.h"

namespace froze::pictures {

namespace {

constexpr int glyphHeight = 16;

// The letters of a text packed by their ink, one blank column apart, so that a name reads as one
// word: one bit a column in each of the font's rows.
struct PackedGlyphs {
    std::array<std::vector<std::uint8_t>, glyphHeight> rows;

    // The last column is the blank that packGlyphs puts after the final letter, so it is left out
    // of the width and the centring.
    int columns() const { return static_cast<int>(rows[0].size()) - 1; }
    // Outside the letters the bit is 0, so the blending in inkOf can read one column or row past
    // an edge.
    float bit(int gx, int gy) const {
        if (gx < 0 || gy < 0 || gx >= columns() || gy >= glyphHeight) return 0;
        return rows[static_cast<std::size_t>(gy)][static_cast<std::size_t>(gx)];
    }
};

PackedGlyphs packGlyphs(const std::string& words) {
    const Font& font = vgaFont8x16();
    const auto inkAt = [&](unsigned char code, int gx, int gy) {
        return static_cast<std::uint8_t>((font.glyph(code)[gy] >> (7 - gx)) & 1);
    };
    PackedGlyphs packed;
    for (const char character : words) {
        const auto code = static_cast<unsigned char>(character);
        int first = 8, last = -1;
        for (int gy = 0; gy < glyphHeight; ++gy)
            for (int gx = 0; gx < 8; ++gx)
                if (inkAt(code, gx, gy)) first = std::min(first, gx), last = std::max(last, gx);
        // No ink, as for a space: treat it as 4 blank columns, which with the gap makes 5. A
        // letter with ink in columns 1 to 6 takes 7.
        if (last < 0) first = 0, last = 3;
        for (int gx = first; gx <= last + 1; ++gx)
            for (int gy = 0; gy < glyphHeight; ++gy)
                packed.rows[static_cast<std::size_t>(gy)].push_back(gx <= last ? inkAt(code, gx, gy) : 0);
    }
    return packed;
}

// How much of each pixel of a box around the scaled letters their smoothed ink covers.
struct Ink {
    Rect box{};
    int width = 0, height = 0;
    std::vector<float> cover;
    int top = 0, bottom = 0;  // the rows of the box that the ink reaches

    std::size_t index(int x, int y) const {
        return static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x);
    }
    bool inside(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height; }
    // Half covered counts as ink. Pixels outside the box count as empty, so callers may probe
    // neighbours without checking bounds.
    bool solid(int x, int y) const { return inside(x, y) && cover[index(x, y)] >= 0.5f; }
};

Ink inkOf(const PackedGlyphs& glyphs, float left, float top, float scale, int margin) {
    const int columns = glyphs.columns();
    // The glyph bits blended between neighbours, so that scaled letters have smooth edges.
    const auto inked = [&](float x, float y) {
        // A bit's value holds at the middle of its cell, hence the half. At scale 4 with left at
        // 0, x = 2 reads column 0 alone and x = 4 reads columns 0 and 1 in equal parts, so a
        // straight edge stays on the cell border while corners round off.
        const float u = (x - left) / scale - 0.5f, v = (y - top) / scale - 0.5f;
        const int gx = static_cast<int>(std::floor(u)), gy = static_cast<int>(std::floor(v));
        const float fu = u - static_cast<float>(gx), fv = v - static_cast<float>(gy);
        const float value = (glyphs.bit(gx, gy) * (1 - fu) + glyphs.bit(gx + 1, gy) * fu) * (1 - fv) +
                            (glyphs.bit(gx, gy + 1) * (1 - fu) + glyphs.bit(gx + 1, gy + 1) * fu) * fv;
        return value > 0.5f;
    };
    Ink ink;
    ink.box = {static_cast<int>(left) - margin, static_cast<int>(top) - margin,
               static_cast<int>(left + static_cast<float>(columns) * scale) + margin,
               static_cast<int>(top + glyphHeight * scale) + margin};
    ink.width = ink.box.x1 - ink.box.x0 + 1;
    ink.height = ink.box.y1 - ink.box.y0 + 1;
    ink.cover.resize(static_cast<std::size_t>(ink.width) * static_cast<std::size_t>(ink.height));
    ink.top = ink.height;
    for (int y = 0; y < ink.height; ++y)
        for (int x = 0; x < ink.width; ++x) {
            const float c = coverage(ink.box.x0 + x, ink.box.y0 + y, inked);
            ink.cover[ink.index(x, y)] = c;
            if (c > 0) ink.top = std::min(ink.top, y), ink.bottom = std::max(ink.bottom, y);
        }
    return ink;
}

// The pixels within `width` of solid ink: the outline, and the shape that casts the shadow.
std::vector<char> rimOf(const Ink& ink, float width) {
    // A distance of 0 counts, so the rim includes the letters themselves and the fill has to be
    // painted over it. The 0.5 below widens the circle a little: at width 2.2 it lets in the
    // offset (2, 1), whose 5 is above 4.84.
    std::vector<char> rim(ink.cover.size());
    const int reach = static_cast<int>(std::ceil(width));
    for (int y = 0; y < ink.height; ++y)
        for (int x = 0; x < ink.width; ++x)
            for (int dy = -reach; dy <= reach && !rim[ink.index(x, y)]; ++dy)
                for (int dx = -reach; dx <= reach; ++dx)
                    if (static_cast<float>(dx * dx + dy * dy) <= width * width + 0.5f && ink.solid(x + dx, y + dy)) {
                        rim[ink.index(x, y)] = 1;
                        break;
                    }
    return rim;
}

// A gradient from `upper` to `lower` down the ink, and snow lying a little way into every top.
void fillLetters(SceneDrawing& scene, const Ink& ink, Colour upper, Colour lower, Colour snow, float scale) {
    const float capDepth = scale * 0.7f;
    for (int y = 0; y < ink.height; ++y)
        for (int x = 0; x < ink.width; ++x) {
            const float c = ink.cover[ink.index(x, y)];
            if (c <= 0) continue;
            const float t = std::clamp(
                static_cast<float>(y - ink.top) / static_cast<float>(std::max(1, ink.bottom - ink.top)), 0.0f, 1.0f);
            Colour fill = mix(upper, lower, t);
            int open = 0;
            while (static_cast<float>(open) < capDepth + 1 && ink.solid(x, y - open - 1)) ++open;
            // The snow's depth waves between 0.3 and 1 of capDepth across the picture. At scale 4
            // that is 0.84 to 2.8, so a deep enough stroke carries 1 to 3 rows of snow.
            const float cap = capDepth * (0.65f + 0.35f * std::sin(static_cast<float>(ink.box.x0 + x) * 0.35f));
            if (static_cast<float>(open) < cap) fill = snow;
            scene.canvas().blend(ink.box.x0 + x, ink.box.y0 + y, fill, c);
        }
}

// Icicles hang from the undersides of strokes, at least 5 pixels apart, below the outline.
void hangIcicles(SceneDrawing& scene, const Ink& ink, float chance, float scale, float outlineWidth, Colour colour,
                 std::mt19937& random) {
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    int lastIcicle = -100;
    for (int x = 0; x < ink.width; ++x)
        for (int y = ink.height - 2; y >= 0; --y) {
            // An icicle needs a flat underside: solid here and 2 pixels to either side, with
            // nothing solid directly below those three.
            if (!ink.solid(x, y) || ink.solid(x, y + 1) || !ink.solid(x - 2, y) || !ink.solid(x + 2, y) ||
                ink.solid(x - 2, y + 1) || ink.solid(x + 2, y + 1))
                continue;
            // The spacing test comes first, so a random number is drawn just for candidates far
            // enough away. Once an icicle is placed, the rest of its column fails the test, and as
            // rows run upwards the lower undersides get the first chance.
            if (x - lastIcicle < 5 || unit(random) > chance) continue;
            lastIcicle = x;
            const float length = scale * (0.8f + 1.6f * unit(random));
            for (int d = 1; d <= static_cast<int>(length); ++d) {
                // Tapers to a faint tip: at length 10 the first row has half width 1.44 and the
                // last 0, where the centre pixel still gets 0.5.
                const float half = 1.6f * (1 - static_cast<float>(d) / length);
                for (int dx = -2; dx <= 2; ++dx) {
                    const float c = std::clamp(half - static_cast<float>(std::abs(dx)) + 0.5f, 0.0f, 1.0f);
                    if (c > 0)
                        scene.canvas().blend(ink.box.x0 + x + dx, ink.box.y0 + y + d + static_cast<int>(outlineWidth),
                                             colour, c);
                }
            }
        }
}

}  // namespace

// Big letters from the 8 x 16 font, smoothed when scaled: a shadow, an outline, a gradient
// fill, snow lying on the tops and icicles hanging from the bottoms.
void text(SceneDrawing& scene, ScriptLine& line) {
    const std::string words = line.word();
    const float centre = line.real(), top = line.real(), scale = line.real();
    const Colour upper = line.colour(), lower = line.colour(), outline = line.colour();
    const float outlineWidth = line.real();
    const Colour shadow = line.colour(), snow = line.colour();
    const float icicleChance = line.real();
    std::mt19937 random(static_cast<unsigned>(line.integer()));

    const PackedGlyphs glyphs = packGlyphs(words);
    const float left = centre - static_cast<float>(glyphs.columns()) * scale / 2;
    const int margin = static_cast<int>(outlineWidth + scale * 3);
    const Ink ink = inkOf(glyphs, left, top, scale, margin);
    const std::vector<char> rim = rimOf(ink, outlineWidth);
    const auto rimAt = [&](int x, int y) { return ink.inside(x, y) && rim[ink.index(x, y)]; };

    const int drop = std::max(2, static_cast<int>(scale / 2));
    // The shadow is the rim moved down and right by drop. It goes first so that the outline covers
    // all but the strip that sticks out.
    for (int y = 0; y < ink.height; ++y)
        for (int x = 0; x < ink.width; ++x)
            if (rimAt(x - drop, y - drop)) scene.canvas().blend(ink.box.x0 + x, ink.box.y0 + y, shadow, 0.75f);
    for (int y = 0; y < ink.height; ++y)
        for (int x = 0; x < ink.width; ++x)
            if (rimAt(x, y)) scene.canvas().set(ink.box.x0 + x, ink.box.y0 + y, outline);
    // Edge pixels blend by their coverage, so the outline must already lie beneath them.
    fillLetters(scene, ink, upper, lower, snow, scale);
    hangIcicles(scene, ink, icicleChance, scale, outlineWidth, upper, random);
    const int reach = static_cast<int>(std::ceil(outlineWidth));
    scene.keepCalm({ink.box.x0 + margin / 2, ink.box.y0 + ink.top - reach, ink.box.x1 - margin / 2,
                    ink.box.y0 + ink.bottom + reach + drop});
}

}  // namespace froze::pictures
