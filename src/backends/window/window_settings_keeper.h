#pragma once
#include <SDL.h>

#include <string>
#include <utility>

#include "backends/window/window_settings.h"
#include "sound/output_volume.h"

namespace froze {

// Gives the window its settings when it opens, takes the volume keys, and tells at the end what
// the player changed. The keys never reach the game: F9 mutes and unmutes, F10 is quieter,
// F11 louder.
class WindowSettingsKeeper {
public:
    static constexpr int volumeStep = 10;

    static bool isVolumeKey(const SDL_KeyboardEvent& event);

    void apply(SDL_Window* window, OutputVolume& output, const WindowSettings& settings);
    // Returns the note that tells the new volume.
    std::string volumeKey(const SDL_KeyboardEvent& event, OutputVolume& output);
    // The settings applied, with what the player changed since.
    WindowSettings current(SDL_Window* window) const;

private:
    struct Placement {
        bool fullscreen = false;
        std::pair<int, int> size, position;
        bool operator==(const Placement&) const = default;
    };
    static Placement placementOf(SDL_Window* window);

    WindowSettings applied_;
    Placement opened_;
    int volume_ = 100;
    bool muted_ = false;
};

}  // namespace froze
