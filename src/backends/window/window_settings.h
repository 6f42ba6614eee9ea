#pragma once
#include <optional>
#include <utility>

namespace froze {

// What the window keeps from one run to the next.
struct WindowSettings {
    bool fullscreen = false;
    std::optional<std::pair<int, int>> size;  // width, height; the window's own choice when absent
    std::optional<std::pair<int, int>> position;
    int volume = 100;  // per cent
    bool muted = false;
};

}  // namespace froze
