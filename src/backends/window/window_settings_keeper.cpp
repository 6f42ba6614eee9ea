/*
 * Applies the stored settings to the window and the sound output, then works out at the end what
 * differs. `apply` has to run before `current`: it records the settings, the placement the window
 * had once they were set, and the volume, and `current` compares the window with that record.
 * Volume keys change only the two volume members and pass both on to the output.
 */
#include "backends/window/window_settings_keeper.h"

#include <algorithm>

namespace froze {

bool WindowSettingsKeeper::isVolumeKey(const SDL_KeyboardEvent& event) {
    const SDL_Keycode key = event.keysym.sym;
    // Ctrl or Alt held makes it a different key press; Shift and the lock keys do not matter.
    return (key == SDLK_F9 || key == SDLK_F10 || key == SDLK_F11) && (event.keysym.mod & (KMOD_CTRL | KMOD_ALT)) == 0;
}

WindowSettingsKeeper::Placement WindowSettingsKeeper::placementOf(SDL_Window* window) {
    Placement placement;
    placement.fullscreen = (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN) != 0;
    SDL_GetWindowSize(window, &placement.size.first, &placement.size.second);
    SDL_GetWindowPosition(window, &placement.position.first, &placement.position.second);
    return placement;
}

void WindowSettingsKeeper::apply(SDL_Window* window, OutputVolume& output, const WindowSettings& settings) {
    applied_ = settings;
    if (settings.size) SDL_SetWindowSize(window, settings.size->first, settings.size->second);
    if (settings.position) SDL_SetWindowPosition(window, settings.position->first, settings.position->second);
    if (settings.fullscreen) SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN_DESKTOP);
    opened_ = placementOf(window);
    volume_ = std::clamp(settings.volume, 0, 100);
    muted_ = settings.muted;
    output.set(volume_, muted_);
}

std::string WindowSettingsKeeper::volumeKey(const SDL_KeyboardEvent& event, OutputVolume& output) {
    // Integer division finds the step: from 87, F10 gives 86 / 10 * 10 = 80 and F11 gives 80 + 10
    // = 90. The minus one makes F10 move on from an exact step, 80 to 70.
    switch (event.keysym.sym) {
        case SDLK_F9: muted_ = !muted_; break;
        // A step down from between two steps lands on the step below, and up on the one above.
        case SDLK_F10: volume_ = std::max(0, (volume_ - 1) / volumeStep * volumeStep); break;
        case SDLK_F11:
            volume_ = std::min(100, volume_ / volumeStep * volumeStep + volumeStep);
            muted_ = false;
            break;
        default: break;
    }
    output.set(volume_, muted_);
    return muted_ ? "Sound off" : "Volume " + std::to_string(volume_) + "%";
}

WindowSettings WindowSettingsKeeper::current(SDL_Window* window) const {
    // A size or position still equal to the opening one keeps its applied value, even an unset
    // one.
    WindowSettings settings = applied_;
    settings.volume = volume_;
    settings.muted = muted_;
    const Placement now = placementOf(window);
    settings.fullscreen = now.fullscreen;
    // A full-screen window keeps the size and place it had as a window.
    if (!now.fullscreen) {
        if (now.size != opened_.size) settings.size = now.size;
        if (now.position != opened_.position) settings.position = now.position;
    }
    return settings;
}

}  // namespace froze
