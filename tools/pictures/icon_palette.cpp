/*
 * Turns an RGBA icon into a palette and one index per pixel. The distinct colours are counted
 * first; if they fit, they become the palette unchanged, and otherwise median cut picks starting
 * entries that k-means then refines, each colour weighing as much as its pixel count. Distances
 * and means are taken on premultiplied colours, and the results go back to straight alpha for the
 * palette. Ordered maps and fixed tie rules make the same icon give the same palette on every run.
 */
#include "icon_palette.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <stdexcept>

namespace froze::pictures {

namespace {

// A fixed number of rounds, with no test for convergence, so the work is bounded.
constexpr int refinements = 16;

using Rgba = std::array<std::uint8_t, 4>;
// A colour with its alpha multiplied in, so that the less a colour shows, the less its error
// counts, and every fully transparent colour is one and the same.
using Point = std::array<double, 4>;

Rgba rgbaAt(const Icon& icon, std::size_t pixel) {
    const std::uint8_t* p = &icon.rgba[pixel * 4];
    return {p[0], p[1], p[2], p[3]};
}

// Colour channels end up between 0 and the alpha, on the same 0 to 255 scale, so all four axes
// compare directly. A red of 100 at alpha 128 becomes about 50.2.
Point premultiplied(const Rgba& c) {
    const double a = c[3];
    return {c[0] * a / 255.0, c[1] * a / 255.0, c[2] * a / 255.0, a};
}

Rgba straight(const Point& p) {
    const auto byte = [](double v) { return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0, 255.0))); };
    // Such an alpha would round to 0 anyway, and leaving here keeps the divisions below away from
    // zero.
    if (p[3] < 0.5) return {0, 0, 0, 0};
    return {byte(p[0] * 255.0 / p[3]), byte(p[1] * 255.0 / p[3]), byte(p[2] * 255.0 / p[3]), byte(p[3])};
}

// The squared distance: it orders entries as the true one would, and is the error that the boxes
// add up.
double distance(const Point& a, const Point& b) {
    double sum = 0;
    for (std::size_t i = 0; i < 4; ++i) sum += (a[i] - b[i]) * (a[i] - b[i]);
    return sum;
}

// One distinct colour; the weight is the number of pixels that have it.
struct Weighted {
    Point point;
    double weight;
};

// A box of median cut: a range of the colours, with their weighted mean and squared error.
struct Box {
    // Half-open range into the shared colour vector, which split reorders only within the box.
    std::size_t begin, end;
    Point mean{};
    double error = 0;
};

// Needs a box with at least one colour, or the mean divides by zero. The error is the weighted sum
// of squares less sum times mean, which saves a second pass: values 0 and 10 with weights 1 and 3
// give sum 30, squares 300, mean 7.5 and error 300 - 225 = 75.
void measure(Box& box, const std::vector<Weighted>& colours) {
    double weight = 0;
    Point sum{}, squares{};
    for (std::size_t i = box.begin; i < box.end; ++i) {
        weight += colours[i].weight;
        for (std::size_t axis = 0; axis < 4; ++axis) {
            sum[axis] += colours[i].point[axis] * colours[i].weight;
            squares[axis] += colours[i].point[axis] * colours[i].point[axis] * colours[i].weight;
        }
    }
    box.error = 0;
    for (std::size_t axis = 0; axis < 4; ++axis) {
        box.mean[axis] = sum[axis] / weight;
        box.error += squares[axis] - sum[axis] * box.mean[axis];
    }
}

// Splits `box` at the weighted median of its widest axis; the upper half is returned.
Box split(Box& box, std::vector<Weighted>& colours) {
    std::array<double, 4> spread{};
    for (std::size_t axis = 0; axis < 4; ++axis) {
        const auto [low, high] =
            std::minmax_element(colours.begin() + static_cast<std::ptrdiff_t>(box.begin),
                                colours.begin() + static_cast<std::ptrdiff_t>(box.end),
                                [axis](const Weighted& a, const Weighted& b) { return a.point[axis] < b.point[axis]; });
        spread[axis] = high->point[axis] - low->point[axis];
    }
    const std::size_t axis = static_cast<std::size_t>(std::max_element(spread.begin(), spread.end()) - spread.begin());
    // Ties in the axis go by the whole colour (all differ), so that the split is the same on every run.
    std::sort(colours.begin() + static_cast<std::ptrdiff_t>(box.begin),
              colours.begin() + static_cast<std::ptrdiff_t>(box.end), [axis](const Weighted& a, const Weighted& b) {
                  return a.point[axis] != b.point[axis] ? a.point[axis] < b.point[axis] : a.point < b.point;
              });
    double total = 0;
    for (std::size_t i = box.begin; i < box.end; ++i) total += colours[i].weight;
    // Both halves must keep a colour, so the cut stays between begin + 1 and end - 1, and the box
    // must hold at least two. With weights 1, 1, 6 the lower half takes two colours; with 6, 1, 1
    // the first already reaches half of the total and stands alone.
    std::size_t middle = box.begin + 1;
    for (double below = colours[box.begin].weight; middle < box.end - 1 && below < total / 2; ++middle)
        below += colours[middle].weight;
    Box upper{middle, box.end};
    box.end = middle;
    measure(box, colours);
    measure(upper, colours);
    return upper;
}

// Needs at least one entry; on a tie the earliest wins.
std::size_t nearest(const Point& point, const std::vector<Point>& entries) {
    std::size_t best = 0;
    double bestDistance = distance(point, entries[0]);
    for (std::size_t i = 1; i < entries.size(); ++i) {
        const double d = distance(point, entries[i]);
        if (d < bestDistance) {
            best = i;
            bestDistance = d;
        }
    }
    return best;
}

// `count` entries for the colours: median cut, then rounds of k-means.
std::vector<Point> chosenEntries(std::vector<Weighted> colours, std::size_t count) {
    if (colours.empty()) return {};
    std::vector<Box> boxes{Box{0, colours.size()}};
    measure(boxes[0], colours);
    while (boxes.size() < count) {
        const auto worst = std::max_element(boxes.begin(), boxes.end(), [](const Box& a, const Box& b) {
            // A box of one colour cannot be split, so it ranks below every real error and is
            // picked only when no other kind is left. The loop then stops with fewer entries than
            // asked for.
            return (a.end - a.begin > 1 ? a.error : -1.0) < (b.end - b.begin > 1 ? b.error : -1.0);
        });
        if (worst->end - worst->begin < 2) break;
        // The upper half is held in a copy because push_back may move the boxes and invalidate
        // `worst`; the lower half has already been updated in place.
        const Box upper = split(*worst, colours);
        boxes.push_back(upper);
    }
    std::vector<Point> entries;
    for (const Box& box : boxes) entries.push_back(box.mean);
    for (int round = 0; round < refinements; ++round) {
        std::vector<Point> sums(entries.size(), Point{});
        std::vector<double> weights(entries.size(), 0.0);
        for (const Weighted& colour : colours) {
            const std::size_t at = nearest(colour.point, entries);
            for (std::size_t axis = 0; axis < 4; ++axis) sums[at][axis] += colour.point[axis] * colour.weight;
            weights[at] += colour.weight;
        }
        // An entry that attracted no colour stays where it was, since it has no mean to move to.
        for (std::size_t i = 0; i < entries.size(); ++i)
            if (weights[i] > 0)
                for (std::size_t axis = 0; axis < 4; ++axis) entries[i][axis] = sums[i][axis] / weights[i];
    }
    return entries;
}

// Red sits in the top byte and alpha in the lowest, so a map keyed by this runs through the
// colours by red, then green, blue and alpha.
std::uint32_t key(const Rgba& c) {
    return static_cast<std::uint32_t>(c[0]) << 24 | static_cast<std::uint32_t>(c[1]) << 16 |
           static_cast<std::uint32_t>(c[2]) << 8 | c[3];
}

Rgba rgbaOf(std::uint32_t key) {
    return {static_cast<std::uint8_t>(key >> 24), static_cast<std::uint8_t>(key >> 16),
            static_cast<std::uint8_t>(key >> 8), static_cast<std::uint8_t>(key)};
}

}  // namespace

PaletteIcon paletteIcon(const Icon& icon, std::size_t paletteSize) {
    // At least 2, so that a colour entry remains after one is set aside for transparency; at most
    // 256, so that an index fits a byte.
    if (paletteSize < 2 || paletteSize > 256) throw std::invalid_argument("a palette holds 2 to 256 colours");
    const std::size_t pixels = icon.rgba.size() / 4;
    std::map<std::uint32_t, std::size_t> counts;
    for (std::size_t i = 0; i < pixels; ++i) ++counts[key(rgbaAt(icon, i))];

    std::vector<Rgba> entries;
    // Filled only when the colours do not fit. Fully transparent ones are kept out, whatever their
    // hidden red, green and blue, so they cannot pull on the other entries.
    std::vector<Weighted> colours;
    bool transparent = false;
    for (const auto& [colour, count] : counts) {
        const Rgba c = rgbaOf(colour);
        if (counts.size() <= paletteSize)
            entries.push_back(c);
        else if (c[3] == 0)
            transparent = true;
        else
            colours.push_back({premultiplied(c), static_cast<double>(count)});
    }
    if (counts.size() > paletteSize) {
        // Transparent pixels keep an entry of their own, so that no border shows.
        if (transparent) entries.push_back({0, 0, 0, 0});
        for (const Point& entry : chosenEntries(std::move(colours), paletteSize - entries.size()))
            entries.push_back(straight(entry));
    }
    // Entries that are not fully opaque come first; within each group the earlier order stands.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const Rgba& a, const Rgba& b) { return a[3] < 255 && b[3] == 255; });

    // Each colour of the icon becomes its own entry, or else the nearest.
    std::vector<Point> points;
    for (const Rgba& entry : entries) points.push_back(premultiplied(entry));
    std::map<std::uint32_t, std::size_t> entryOf;
    for (const auto& [colour, count] : counts) {
        // Two entries may round to the same colour. Both the search and nearest settle on the
        // first, so the repeat goes unused and is dropped below. In a reduced palette, transparent
        // pixels with leftover colour values land on the transparent entry at distance 0.
        const auto exact = std::find(entries.begin(), entries.end(), rgbaOf(colour));
        entryOf[colour] = exact != entries.end() ? static_cast<std::size_t>(exact - entries.begin())
                                                 : nearest(premultiplied(rgbaOf(colour)), points);
    }
    // Entries that no pixel took are left out.
    std::vector<bool> used(entries.size(), false);
    for (const auto& [colour, entry] : entryOf) used[entry] = true;
    // From old entry number to final index. If entry 1 of 0, 1, 2 is unused, entry 2 becomes index
    // 1; the slot of an unused entry is never read.
    std::vector<std::uint8_t> renumbered(entries.size());
    PaletteIcon result{icon.size, {}, {}};
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (!used[i]) continue;
        renumbered[i] = static_cast<std::uint8_t>(result.palette.size());
        result.palette.push_back(entries[i]);
    }
    result.indices.reserve(pixels);
    for (std::size_t i = 0; i < pixels; ++i) result.indices.push_back(renumbered[entryOf[key(rgbaAt(icon, i))]]);
    return result;
}

}  // namespace froze::pictures
