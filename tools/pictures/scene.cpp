#include "scene.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <functional>
#include <map>
#include <random>
#include <stdexcept>
#include <vector>

#include "platform/fonts.h"

namespace froze::pictures {

namespace {

constexpr float pi = 3.14159265f;

// Smooth 1D value noise in [0, 1], the same for the same seed.
float valueNoise(float x, unsigned seed) {
    auto lattice = [seed](int i) {
        unsigned h = unsigned(i) * 374761393u + seed * 668265263u;
        h = (h ^ (h >> 13)) * 1274126177u;
        return float((h ^ (h >> 16)) & 0xFFFF) / 65535.0f;
    };
    const int i = int(std::floor(x));
    const float f = x - i, s = f * f * (3 - 2 * f);
    return lattice(i) + (lattice(i + 1) - lattice(i)) * s;
}

struct Rect {
    int x0, y0, x1, y1;
    bool contains(int x, int y, int margin = 0) const {
        return x >= x0 - margin && x <= x1 + margin && y >= y0 - margin && y <= y1 + margin;
    }
};

// One command line: its words, read from left to right.
class Line {
public:
    Line(std::vector<std::string> words, int number, const Palette& palette)
        : words_(std::move(words)), number_(number), palette_(palette) {}
    const std::string& command() const { return words_[0]; }
    bool more() const { return next_ < words_.size(); }
    std::string word() {
        if (!more()) fail("too few values");
        return words_[next_++];
    }
    float real() {
        const std::string text = word();
        try {
            std::size_t used = 0;
            const float value = std::stof(text, &used);
            if (used == text.size()) return value;
        } catch (const std::exception&) {
        }
        fail("'" + text + "' is not a number");
    }
    int integer() { return static_cast<int>(std::lround(real())); }
    // "#rrggbb", or "@N" for palette entry N.
    Colour colour() {
        const std::string text = word();
        const auto digits = [&](std::size_t from, int base) {
            return text.size() > from && text.find_first_not_of(base == 16 ? "0123456789abcdefABCDEF" : "0123456789",
                                                                from) == std::string::npos;
        };
        if (text.size() == 7 && text[0] == '#' && digits(1, 16)) {
            const unsigned long value = std::stoul(text.substr(1), nullptr, 16);
            return {float((value >> 16) & 255), float((value >> 8) & 255), float(value & 255)};
        }
        if (text.size() <= 3 && text[0] == '@' && digits(1, 10)) {
            const int entry = std::stoi(text.substr(1));
            if (entry < 16) return palette_[std::size_t(entry)];
        }
        fail("'" + text + "' is not a colour");
    }
    [[noreturn]] void fail(const std::string& what) const {
        throw std::runtime_error("line " + std::to_string(number_) + " (" + command() + "): " + what);
    }

private:
    std::vector<std::string> words_;
    std::size_t next_ = 1;
    int number_;
    const Palette& palette_;
};

std::vector<std::string> splitWords(const std::string& text) {
    std::vector<std::string> words;
    std::size_t i = 0;
    while (i < text.size()) {
        if (std::isspace(static_cast<unsigned char>(text[i]))) {
            ++i;
        } else if (text[i] == '"') {
            const std::size_t end = text.find('"', i + 1);
            words.push_back(text.substr(i + 1, end == std::string::npos ? std::string::npos : end - i - 1));
            i = end == std::string::npos ? text.size() : end + 1;
        } else {
            std::size_t end = i;
            while (end < text.size() && !std::isspace(static_cast<unsigned char>(text[end]))) ++end;
            words.push_back(text.substr(i, end - i));
            i = end;
        }
    }
    return words;
}

class Scene {
public:
    Picture picture;

    void run(Line& line) {
        static const std::map<std::string, void (Scene::*)(Line&)> commands{
            {"palette", &Scene::palette},   {"gradient", &Scene::gradient},
            {"glow", &Scene::glow},         {"aurora", &Scene::aurora},     {"stars", &Scene::stars},
            {"bigstars", &Scene::bigStars}, {"moon", &Scene::moon},         {"mountains", &Scene::mountains},
            {"hill", &Scene::hill},         {"tree", &Scene::tree},         {"sparkles", &Scene::sparkles},
            {"panel", &Scene::panel},       {"text", &Scene::text},         {"flakes", &Scene::flakes},
            {"firework", &Scene::firework}, {"star5", &Scene::fivePointStar}, {"snowman", &Scene::snowman},
        };
        const auto command = commands.find(line.command());
        if (command == commands.end()) line.fail("unknown command");
        (this->*command->second)(line);
        if (line.more()) line.fail("too many values");
    }

private:
    Canvas& canvas() { return picture.canvas; }
    int width() const { return picture.canvas.width(); }
    int height() const { return picture.canvas.height(); }

    bool isCalm(int x, int y, int margin) const {
        return std::any_of(calm_.begin(), calm_.end(), [&](const Rect& r) { return r.contains(x, y, margin); });
    }

    // Fraction of pixel (x, y) inside a shape, from 4 x 4 samples.
    static float coverage(int x, int y, const std::function<bool(float, float)>& inside) {
        int hits = 0;
        for (int sy = 0; sy < 4; ++sy)
            for (int sx = 0; sx < 4; ++sx) hits += inside(x + (sx + 0.5f) / 4, y + (sy + 0.5f) / 4);
        return hits / 16.0f;
    }

    void fillShape(Rect bounds, Colour colour, const std::function<bool(float, float)>& inside) {
        for (int y = std::max(0, bounds.y0); y <= std::min(height() - 1, bounds.y1); ++y)
            for (int x = std::max(0, bounds.x0); x <= std::min(width() - 1, bounds.x1); ++x) {
                const float c = coverage(x, y, inside);
                if (c > 0) canvas().blend(x, y, colour, c);
            }
    }

    void palette(Line& line) {
        const int entry = line.integer();
        if (entry < 0 || entry > 15) line.fail("palette entries are 0 to 15");
        picture.palette[std::size_t(entry)] = line.colour();
    }

    // gradient Y COLOUR Y COLOUR ...: the whole width, top to bottom.
    void gradient(Line& line) {
        std::vector<std::pair<float, Colour>> stops;
        while (line.more()) {
            const float y = line.real();
            stops.emplace_back(y, line.colour());
        }
        if (stops.empty()) line.fail("needs at least one stop");
        for (int y = 0; y < height(); ++y) {
            Colour c = stops.front().second;
            for (std::size_t i = 1; i < stops.size(); ++i) {
                if (y >= stops[i - 1].first)
                    c = mix(stops[i - 1].second, stops[i].second,
                            std::clamp((y - stops[i - 1].first) / (stops[i].first - stops[i - 1].first), 0.0f, 1.0f));
            }
            for (int x = 0; x < width(); ++x) canvas().set(x, y, c);
        }
    }

    void glow(Line& line) {
        const float cx = line.real(), cy = line.real(), radius = line.real();
        const Colour colour = line.colour();
        const float strength = line.real();
        for (int y = 0; y < height(); ++y)
            for (int x = 0; x < width(); ++x) {
                const float d = std::hypot(x - cx, y - cy) / radius;
                if (d < 1) canvas().add(x, y, colour * (strength * (1 - d) * (1 - d)));
            }
    }

    // Curtains of light: a sharp lower hem along a wave, rays that fade upwards.
    void aurora(Line& line) {
        const float from = line.real(), to = line.real();
        const float base = line.real(), amplitude = line.real(), reach = line.real();
        const Colour low = line.colour(), high = line.colour();
        const float strength = line.real();
        std::mt19937 random(static_cast<unsigned>(line.integer()));
        std::uniform_real_distribution<float> phase(0, 2 * pi);
        const float p1 = phase(random), p2 = phase(random), p3 = phase(random), p4 = phase(random),
                    p5 = phase(random), p6 = phase(random), p7 = phase(random);
        for (int x = 0; x < width(); ++x) {
            const float hem = base + amplitude * (0.5f * std::sin(x * 0.013f + p1) + 0.35f * std::sin(x * 0.031f + p2) +
                                                  0.15f * std::sin(x * 0.071f + p3));
            const float rays = 0.55f + 0.45f * (0.5f * std::sin(x * 0.19f + p4) + 0.3f * std::sin(x * 0.43f + p5) +
                                                0.2f * std::sin(x * 0.97f + p6));
            const float across = (x - from) / (to - from);
            if (across <= 0 || across >= 1) continue;
            const float envelope = std::sin(pi * across) * (0.75f + 0.25f * std::sin(x * 0.02f + p7));
            for (int y = 0; y < height(); ++y) {
                const float above = hem - y;
                const float fall = above < 0 ? std::exp(above / 2.5f) : std::exp(-above / reach);
                const Colour c = mix(low, high, std::clamp(above / (reach * 1.2f), 0.0f, 1.0f));
                canvas().add(x, y, c * (fall * rays * envelope * strength));
            }
        }
    }

    // stars COUNT YMAX SEED COLOUR...: single pixels in colours picked from the list.
    void stars(Line& line) {
        const int count = line.integer(), yMax = line.integer();
        std::mt19937 random(static_cast<unsigned>(line.integer()));
        std::vector<Colour> colours;
        while (line.more()) colours.push_back(line.colour());
        if (colours.empty()) line.fail("needs colours");
        for (int i = 0; i < count; ++i) {
            const int x = int(random() % unsigned(width())), y = int(random() % unsigned(yMax));
            const Colour c = colours[random() % colours.size()];
            if (!isCalm(x, y, 2)) canvas().set(x, y, c);
        }
    }

    void bigStars(Line& line) {
        const int count = line.integer(), yMax = line.integer();
        std::mt19937 random(static_cast<unsigned>(line.integer()));
        const Colour core = line.colour(), arm = line.colour();
        for (int i = 0; i < count; ++i) {
            const int x = int(random() % unsigned(width())), y = int(random() % unsigned(yMax));
            const int reach = 2 + int(random() % 3);
            if (isCalm(x, y, reach + 2)) continue;
            canvas().set(x, y, core);
            for (int d = 1; d <= reach; ++d) {
                const float fade = d == reach ? 0.5f : 1.0f;
                canvas().blend(x + d, y, arm, fade);
                canvas().blend(x - d, y, arm, fade);
                canvas().blend(x, y + d, arm, fade);
                canvas().blend(x, y - d, arm, fade);
            }
        }
    }

    // A crescent lit from the right; the dark part of the disc shows faintly.
    void moon(Line& line) {
        const float cx = line.real(), cy = line.real(), r = line.real();
        const Colour lit = line.colour(), dark = line.colour();
        const Rect bounds{int(cx - r - 1), int(cy - r - 1), int(cx + r + 1), int(cy + r + 1)};
        auto inDisc = [=](float x, float y) { return std::hypot(x - cx, y - cy) < r; };
        fillShape(bounds, dark, inDisc);
        fillShape(bounds, lit, [=](float x, float y) {
            return inDisc(x, y) && std::hypot(x - (cx - r * 0.42f), y - (cy - r * 0.18f)) > r * 0.92f;
        });
    }

    // Triangular peaks, lit on their right faces, snow above a ragged snow line.
    void mountains(Line& line) {
        const float horizon = line.real(), tallest = line.real();
        const int peaks = line.integer();
        std::mt19937 random(static_cast<unsigned>(line.integer()));
        const Colour rock = line.colour(), snowLit = line.colour(), snowShadow = line.colour();
        std::uniform_real_distribution<float> unit(0, 1);
        struct Peak {
            float x, height, slope;
        };
        std::vector<Peak> list;
        for (int i = 0; i < peaks; ++i)
            list.push_back({width() * (i + unit(random)) / peaks, tallest * (0.45f + 0.55f * unit(random)),
                            0.45f + 0.6f * unit(random)});
        const float p1 = unit(random) * 2 * pi, p2 = unit(random) * 2 * pi;
        const unsigned seedBase = unsigned(random());
        for (int x = 0; x < width(); ++x) {
            float top = 0;
            const Peak* owner = &list.front();
            for (const Peak& peak : list) {
                const float h = peak.height - std::abs(x - peak.x) * peak.slope;
                if (h > top) top = h, owner = &peak;
            }
            top += 2.5f * std::sin(x * 0.21f + p1) + 1.5f * std::sin(x * 0.53f + p2);
            if (top <= 0) continue;
            const float ridge = horizon - top;
            const bool litFace = x > owner->x;
            const Colour snowColour = litFace ? snowLit : snowShadow;
            // Fingers of snow reach down the gullies; rock shows between them.
            const float fingers = 18 * valueNoise(x * 0.18f, seedBase) + 8 * valueNoise(x * 0.5f, seedBase + 1);
            const float snowLine = top * 0.35f + fingers;
            for (int y = int(ridge); y < int(horizon) + 40 && y < height(); ++y) {
                const float depth = y - ridge;
                const float snow = std::clamp((snowLine - depth) / 3.0f, 0.0f, 1.0f);
                const Colour c = mix(rock, snowColour, snow);
                if (y > ridge + 1) canvas().set(x, y, c);
                else canvas().blend(x, y, c, std::clamp(y + 1 - ridge, 0.0f, 1.0f));
            }
        }
    }

    // A snow hill: bright crest, shadow below it, slopes facing the light a little brighter.
    void hill(Line& line) {
        const float base = line.real(), amplitude = line.real(), frequency = line.real(), phase = line.real();
        const Colour lit = line.colour(), shadow = line.colour();
        const float depth = line.real();
        auto crest = [=](float x) {
            return base + amplitude * std::sin(x * frequency + phase) +
                   amplitude * 0.35f * std::sin(x * frequency * 2.7f + phase * 1.3f);
        };
        for (int x = 0; x < width(); ++x) {
            const float top = crest(x);
            const float slope = std::clamp((crest(x + 2) - crest(x - 2)) * 0.6f, -1.0f, 1.0f);
            for (int y = std::max(0, int(top)); y < height(); ++y) {
                const float t = std::clamp((y - top) / depth, 0.0f, 1.0f);
                Colour c = mix(lit, shadow, std::clamp(t - 0.35f * slope, 0.0f, 1.0f));
                if (y < top + 1.5f) c = mix(c, Colour{255, 255, 255}, 0.35f);
                canvas().blend(x, y, c, std::clamp(y + 1 - top, 0.0f, 1.0f));
            }
        }
    }

    // A spruce of stacked tiers, snow on each tier and on its lit side, a shadow on the snow.
    void tree(Line& line) {
        const float x0 = line.real(), ground = line.real(), tall = line.real();
        const Colour needles = line.colour(), snow = line.colour(), shade = line.colour();
        fillShape({int(x0 - tall), int(ground - 5), int(x0 + 2), int(ground + 5)}, shade, [=](float x, float y) {
            const float dx = (x - (x0 - tall * 0.45f)) / (tall * 0.55f), dy = (y - ground) / 3.5f;
            return dx * dx + dy * dy < 1;
        });
        const float top = ground - tall;
        const int tiers = std::max(3, int(tall / 11));
        for (int y = int(top); y <= int(ground); ++y) {
            const float along = (y - top) / tall;
            const float tier = along * tiers;
            const float within = tier - std::floor(tier);
            const float half = tall * 0.3f * along * (0.5f + 0.5f * within) + 0.6f;
            for (int x = int(x0 - half - 1); x <= int(x0 + half + 1); ++x) {
                const float dx = x + 0.5f - x0;
                if (std::abs(dx) > half) continue;
                const bool snowy = (within < 0.25f && dx > -half * 0.4f) || (dx > half - 1.6f && within < 0.6f);
                canvas().set(x, y, snowy ? snow : needles);
            }
        }
        for (int y = int(ground) - 2; y <= int(ground) + 1; ++y) canvas().set(int(x0), y, needles);
    }

    void sparkles(Line& line) {
        const int count = line.integer(), yMin = line.integer(), yMax = line.integer();
        std::mt19937 random(static_cast<unsigned>(line.integer()));
        const Colour colour = line.colour();
        for (int i = 0; i < count; ++i) {
            const int x = int(random() % unsigned(width())), y = yMin + int(random() % unsigned(yMax - yMin));
            if (!isCalm(x, y, 2)) canvas().set(x, y, colour);
        }
    }

    // A rounded panel with a double rim; its inside stays one flat colour.
    void panel(Line& line) {
        const float x0 = line.real(), y0 = line.real(), x1 = line.real(), y1 = line.real(), radius = line.real();
        const Colour fill = line.colour(), rim = line.colour(), glint = line.colour();
        auto inside = [=](float grow) {
            return [=](float x, float y) {
                const float cx = std::clamp(x, x0 + radius, x1 - radius), cy = std::clamp(y, y0 + radius, y1 - radius);
                return std::hypot(x - cx, y - cy) < radius + grow;
            };
        };
        const Rect bounds{int(x0) - 5, int(y0) - 5, int(x1) + 5, int(y1) + 5};
        fillShape(bounds, fill, inside(4));
        fillShape(bounds, rim, inside(2.5f));
        fillShape(bounds, fill, inside(1));
        fillShape(bounds, glint, inside(0));
        fillShape(bounds, fill, inside(-1));
        calm_.push_back(bounds);
    }

    // Big letters from the 8 x 16 font, smoothed when scaled: a shadow, an outline, a gradient
    // fill, snow lying on the tops and icicles hanging from the bottoms.
    void text(Line& line) {
        const std::string words = line.word();
        const float centre = line.real(), top = line.real(), scale = line.real();
        const Colour upper = line.colour(), lower = line.colour(), outline = line.colour();
        const float outlineWidth = line.real();
        const Colour shadow = line.colour(), snow = line.colour();
        const float icicleChance = line.real();
        std::mt19937 random(static_cast<unsigned>(line.integer()));
        std::uniform_real_distribution<float> unit(0, 1);

        // Letters packed by their ink, one blank column apart, so the name reads as one word.
        const Font& font = vgaFont8x16();
        std::vector<std::uint8_t> rows[16];
        for (unsigned char code : words) {
            int first = 8, last = -1;
            for (int gy = 0; gy < 16; ++gy)
                for (int gx = 0; gx < 8; ++gx)
                    if ((font.glyph(code)[gy] >> (7 - gx)) & 1) first = std::min(first, gx), last = std::max(last, gx);
            if (last < 0) first = 0, last = 3;
            for (int gx = first; gx <= last + 1; ++gx)
                for (int gy = 0; gy < 16; ++gy)
                    rows[gy].push_back(gx <= last ? (font.glyph(code)[gy] >> (7 - gx)) & 1 : 0);
        }
        const int columns = int(rows[0].size()) - 1;
        auto bit = [&](int gx, int gy) -> float {
            if (gx < 0 || gy < 0 || gx >= columns || gy >= 16) return 0;
            return rows[gy][std::size_t(gx)];
        };
        const float left = centre - columns * scale / 2;
        auto inked = [&](float x, float y) {
            const float u = (x - left) / scale - 0.5f, v = (y - top) / scale - 0.5f;
            const int gx = int(std::floor(u)), gy = int(std::floor(v));
            const float fu = u - gx, fv = v - gy;
            const float value = (bit(gx, gy) * (1 - fu) + bit(gx + 1, gy) * fu) * (1 - fv) +
                                (bit(gx, gy + 1) * (1 - fu) + bit(gx + 1, gy + 1) * fu) * fv;
            return value > 0.5f;
        };

        const int margin = int(outlineWidth + scale * 3);
        const Rect box{int(left) - margin, int(top) - margin, int(left + columns * scale) + margin,
                       int(top + 16 * scale) + margin};
        const int bw = box.x1 - box.x0 + 1, bh = box.y1 - box.y0 + 1;
        std::vector<float> ink(std::size_t(bw) * bh);
        int inkTop = bh, inkBottom = 0;
        for (int y = 0; y < bh; ++y)
            for (int x = 0; x < bw; ++x) {
                const float c = coverage(box.x0 + x, box.y0 + y, inked);
                ink[std::size_t(y) * bw + x] = c;
                if (c > 0) inkTop = std::min(inkTop, y), inkBottom = std::max(inkBottom, y);
            }
        auto solid = [&](int x, int y) {
            return x >= 0 && y >= 0 && x < bw && y < bh && ink[std::size_t(y) * bw + x] >= 0.5f;
        };
        std::vector<char> rim(ink.size());
        const int r = int(std::ceil(outlineWidth));
        for (int y = 0; y < bh; ++y)
            for (int x = 0; x < bw; ++x)
                for (int dy = -r; dy <= r && !rim[std::size_t(y) * bw + x]; ++dy)
                    for (int dx = -r; dx <= r; ++dx)
                        if (dx * dx + dy * dy <= outlineWidth * outlineWidth + 0.5f && solid(x + dx, y + dy)) {
                            rim[std::size_t(y) * bw + x] = 1;
                            break;
                        }
        auto rimAt = [&](int x, int y) { return x >= 0 && y >= 0 && x < bw && y < bh && rim[std::size_t(y) * bw + x]; };

        const int drop = std::max(2, int(scale / 2));
        for (int y = 0; y < bh; ++y)
            for (int x = 0; x < bw; ++x)
                if (rimAt(x - drop, y - drop)) canvas().blend(box.x0 + x, box.y0 + y, shadow, 0.75f);
        for (int y = 0; y < bh; ++y)
            for (int x = 0; x < bw; ++x)
                if (rimAt(x, y)) canvas().set(box.x0 + x, box.y0 + y, outline);
        const float capDepth = scale * 0.7f;
        for (int y = 0; y < bh; ++y)
            for (int x = 0; x < bw; ++x) {
                const float c = ink[std::size_t(y) * bw + x];
                if (c <= 0) continue;
                const float t = std::clamp(float(y - inkTop) / std::max(1, inkBottom - inkTop), 0.0f, 1.0f);
                Colour fill = mix(upper, lower, t);
                int open = 0;
                while (open < capDepth + 1 && solid(x, y - open - 1)) ++open;
                const float cap = capDepth * (0.65f + 0.35f * std::sin((box.x0 + x) * 0.35f));
                if (open < cap) fill = snow;
                canvas().blend(box.x0 + x, box.y0 + y, fill, c);
            }
        int lastIcicle = -100;
        for (int x = 0; x < bw; ++x)
            for (int y = bh - 2; y >= 0; --y) {
                if (!solid(x, y) || solid(x, y + 1) || !solid(x - 2, y) || !solid(x + 2, y) || solid(x - 2, y + 1) ||
                    solid(x + 2, y + 1))
                    continue;
                if (x - lastIcicle < 5 || unit(random) > icicleChance) continue;
                lastIcicle = x;
                const float length = scale * (0.8f + 1.6f * unit(random));
                for (int d = 1; d <= int(length); ++d) {
                    const float half = 1.6f * (1 - d / length);
                    for (int dx = -2; dx <= 2; ++dx) {
                        const float c = std::clamp(half - std::abs(dx) + 0.5f, 0.0f, 1.0f);
                        if (c > 0) canvas().blend(box.x0 + x + dx, box.y0 + y + d + int(outlineWidth), upper, c);
                    }
                }
            }
        calm_.push_back({box.x0 + margin / 2, box.y0 + inkTop - r, box.x1 - margin / 2, box.y0 + inkBottom + r + drop});
    }

    // flakes COUNT SEED BRIGHT DIM: falling snow of four sizes, sparing the calm areas.
    void flakes(Line& line) {
        const int count = line.integer();
        std::mt19937 random(static_cast<unsigned>(line.integer()));
        const Colour bright = line.colour(), dim = line.colour();
        std::uniform_real_distribution<float> unit(0, 1);
        for (int i = 0; i < count; ++i) {
            const int x = int(random() % unsigned(width())), y = int(random() % unsigned(height()));
            const float kind = unit(random);
            const int size = kind < 0.5f ? 0 : kind < 0.8f ? 1 : kind < 0.95f ? 2 : 3;
            if (isCalm(x, y, size + 3)) continue;
            canvas().set(x, y, bright);
            if (size == 0) continue;
            const int arm = size == 1 ? 1 : size;
            for (int d = 1; d <= arm; ++d) {
                const Colour c = d == arm && size > 1 ? dim : bright;
                canvas().set(x + d, y, c), canvas().set(x - d, y, c), canvas().set(x, y + d, c), canvas().set(x, y - d, c);
                if (size >= 2 && d < arm) {
                    canvas().set(x + d, y + d, dim), canvas().set(x - d, y - d, dim);
                    canvas().set(x + d, y - d, dim), canvas().set(x - d, y + d, dim);
                }
            }
            if (size == 3) {
                canvas().set(x + 3, y + 1, dim), canvas().set(x + 3, y - 1, dim), canvas().set(x - 3, y + 1, dim);
                canvas().set(x - 3, y - 1, dim), canvas().set(x + 1, y + 3, dim), canvas().set(x - 1, y + 3, dim);
                canvas().set(x + 1, y - 3, dim), canvas().set(x - 1, y - 3, dim);
            }
        }
    }

    // A burst of sparks that trail back to the centre and droop a little.
    void firework(Line& line) {
        const float cx = line.real(), cy = line.real(), radius = line.real();
        const int rays = line.integer();
        const Colour colour = line.colour(), tip = line.colour();
        std::mt19937 random(static_cast<unsigned>(line.integer()));
        std::uniform_real_distribution<float> unit(0, 1);
        for (int i = 0; i < rays; ++i) {
            const float angle = 2 * pi * (i + 0.3f * unit(random)) / rays;
            const float reach = radius * (0.75f + 0.25f * unit(random));
            auto at = [&](float t, float& x, float& y) {
                x = cx + std::cos(angle) * reach * t;
                y = cy + std::sin(angle) * reach * t + 0.18f * reach * t * t;
            };
            for (float t = 0.3f; t < 1.0f; t += 2.2f / reach) {
                float x, y;
                at(t, x, y);
                canvas().blend(int(x), int(y), colour, 0.35f + 0.65f * t);
            }
            float x, y;
            at(1.0f, x, y);
            canvas().set(int(x), int(y), tip);
            canvas().set(int(x) + 1, int(y), colour), canvas().set(int(x) - 1, int(y), colour);
            canvas().set(int(x), int(y) + 1, colour), canvas().set(int(x), int(y) - 1, colour);
        }
        calm_.push_back({int(cx - radius), int(cy - radius), int(cx + radius), int(cy + radius)});
    }

    void fivePointStar(Line& line) {
        const float cx = line.real(), cy = line.real(), radius = line.real();
        const Colour fill = line.colour(), outline = line.colour(), shine = line.colour();
        auto star = [=](float size) {
            return [=](float x, float y) {
                // Inside when the point lies within the star polygon (even-odd over its 10 corners).
                bool in = false;
                for (int i = 0, j = 9; i < 10; j = i++) {
                    const float ri = i % 2 ? size * 0.45f : size, rj = j % 2 ? size * 0.45f : size;
                    const float ai = -pi / 2 + i * pi / 5, aj = -pi / 2 + j * pi / 5;
                    const float xi = cx + ri * std::cos(ai), yi = cy + ri * std::sin(ai);
                    const float xj = cx + rj * std::cos(aj), yj = cy + rj * std::sin(aj);
                    if ((yi > y) != (yj > y) && x < (xj - xi) * (y - yi) / (yj - yi) + xi) in = !in;
                }
                return in;
            };
        };
        const Rect bounds{int(cx - radius - 4), int(cy - radius - 4), int(cx + radius + 4), int(cy + radius + 4)};
        fillShape(bounds, outline, star(radius + 3));
        fillShape(bounds, fill, star(radius));
        auto body = star(radius - 3);
        fillShape(bounds, shine, [=](float x, float y) { return body(x, y) && (x - cx) + (y - cy) < -radius * 0.25f; });
    }

    // A snowman lit from the right, with a party hat.
    void snowman(Line& line) {
        const float x0 = line.real(), ground = line.real(), size = line.real();
        const Colour body = line.colour(), shade = line.colour(), hat = line.colour(), scarf = line.colour(),
                     coal = line.colour(), carrot = line.colour(), pompom = line.colour();
        struct Ball {
            float y, r;
        };
        const float r1 = size * 0.5f, r2 = size * 0.36f, r3 = size * 0.26f;
        const Ball balls[3] = {{ground - r1, r1}, {ground - 2 * r1 - r2 * 0.8f, r2},
                               {ground - 2 * r1 - r2 * 1.6f - r3 * 0.8f, r3}};
        fillShape({int(x0 - size * 1.2f), int(ground - 6), int(x0 + size * 0.4f), int(ground + 6)}, shade,
                  [=](float x, float y) {
                      const float dx = (x - (x0 - size * 0.35f)) / (size * 0.75f), dy = (y - ground) / 5;
                      return dx * dx + dy * dy < 1;
                  });
        for (const Ball& ball : balls) {
            for (int y = int(ball.y - ball.r - 1); y <= int(ball.y + ball.r + 1); ++y)
                for (int x = int(x0 - ball.r - 1); x <= int(x0 + ball.r + 1); ++x) {
                    const float dx = (x + 0.5f - x0) / ball.r, dy = (y + 0.5f - ball.y) / ball.r;
                    if (dx * dx + dy * dy > 1) continue;
                    const float light = std::clamp(0.75f + 0.6f * dx - 0.4f * dy, 0.0f, 1.0f);
                    canvas().set(x, y, mix(shade, body, light));
                }
        }
        const Ball& head = balls[2];
        for (int x = int(x0 - r3 * 0.95f); x <= int(x0 + r3 * 0.95f); ++x)
            for (int y = int(head.y + r3 * 0.7f); y <= int(head.y + r3 * 1.05f); ++y) canvas().set(x, y, scarf);
        for (int y = int(head.y + r3 * 0.8f); y <= int(head.y + r3 * 1.9f); ++y)
            for (int x = int(x0 + r3 * 0.3f); x <= int(x0 + r3 * 0.6f); ++x) canvas().set(x, y, scarf);
        auto dot = [&](float x, float y, Colour c) {
            canvas().set(int(x), int(y), c), canvas().set(int(x) + 1, int(y), c);
            canvas().set(int(x), int(y) + 1, c), canvas().set(int(x) + 1, int(y) + 1, c);
        };
        dot(x0 - r3 * 0.4f, head.y - r3 * 0.25f, coal);
        dot(x0 + r3 * 0.25f, head.y - r3 * 0.25f, coal);
        for (int i = 0; i < 5; ++i) dot(x0 - r3 * 0.5f + i * r3 * 0.22f, head.y + r3 * 0.35f + (i == 0 || i == 4 ? -1 : 1), coal);
        for (int d = 0; d < int(r3 * 0.9f); ++d)
            for (int t = -1; t <= 1; ++t)
                if (std::abs(t) <= 1 - d / (r3 * 0.9f) + 0.4f) canvas().set(int(x0) + d, int(head.y + r3 * 0.05f) + t, carrot);
        for (int i = 0; i < 3; ++i) dot(x0 - 1, balls[1].y - r2 * 0.5f + i * r2 * 0.45f, coal);
        const float hatBottom = head.y - r3 * 0.75f, hatTop = hatBottom - size * 0.55f;
        fillShape({int(x0 - r3), int(hatTop), int(x0 + r3), int(hatBottom)}, hat, [=](float x, float y) {
            const float t = (y - hatTop) / (hatBottom - hatTop);
            return t >= 0 && t <= 1 && std::abs(x - x0) < t * r3 * 0.75f;
        });
        for (float t = 0.25f; t < 1; t += 0.25f)
            for (int x = int(x0 - t * r3 * 0.75f) + 1; x < int(x0 + t * r3 * 0.75f); x += 2)
                canvas().set(x, int(hatTop + t * (hatBottom - hatTop)), pompom);
        fillShape({int(x0 - 5), int(hatTop - 5), int(x0 + 5), int(hatTop + 5)}, pompom,
                  [=](float x, float y) { return std::hypot(x - x0, y - hatTop) < 4; });
        const Ball& middle = balls[1];
        for (int side = -1; side <= 1; side += 2)
            for (int d = 0; d < int(size * 0.55f); ++d) {
                const int x = int(x0 + side * (r2 * 0.9f + d)), y = int(middle.y - d * 0.55f);
                canvas().set(x, y, coal), canvas().set(x, y + 1, coal);
                if (d == int(size * 0.4f)) canvas().set(x, y - 3, coal), canvas().set(x, y - 2, coal), canvas().set(x, y - 1, coal);
            }
    }

    // Kept free of stars, sparkles and flakes: panels, letters and fireworks.
    std::vector<Rect> calm_;
};

}  // namespace

Picture renderScene(std::istream& script) {
    Scene scene;
    std::string text;
    for (int number = 1; std::getline(script, text); ++number) {
        std::vector<std::string> words = splitWords(text);
        if (words.empty() || words[0] == "#") continue;
        Line line(std::move(words), number, scene.picture.palette);
        scene.run(line);
    }
    return std::move(scene.picture);
}

}  // namespace froze::pictures
