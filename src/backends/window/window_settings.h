#pragma once
#include <array>
#include <optional>
#include <utility>

#include "machine/key_queue.h"

namespace froze {

// The keys a game pad's A, B, X, Y, Start and Back type; none where absent.
using PadKeys = std::array<std::optional<Key>, 6>;

// What the window keeps from one run to the next, and the keys its game pads type.
struct WindowSettings {
    bool fullscreen = false;
    std::optional<std::pair<int, int>> size;  // width, height; the window's own choice when absent
    std::optional<std::pair<int, int>> position;
    int volume = 100;  // per cent
    bool muted = false;
    bool wholePixelsOnly = false;  // else the largest 4:3 picture that fits
    PadKeys padKeys{Key{"\r"}, Key{"q"}, std::nullopt, std::nullopt, Key{" "}, std::nullopt};
};

}  // namespace froze
