/*
 * Carries settings between the player's form and the window's, and hands what the window changed
 * to the settings file.
 */
#include "app/windowed_settings.h"

#include "machine/key_names.h"

#ifdef FROZE_WINDOWED
namespace froze {

WindowSettings windowSettingsOf(const UserSettings& settings) {
    WindowSettings window;
    window.fullscreen = settings.fullscreen;
    if (settings.windowSize) window.size = std::pair{settings.windowSize->width, settings.windowSize->height};
    if (settings.windowPosition) window.position = std::pair{settings.windowPosition->x, settings.windowPosition->y};
    window.volume = settings.volume;
    window.muted = settings.muted;
    window.wholePixelsOnly = settings.scaling == Scaling::WholePixels;
    for (std::size_t i = 0; i < padButtonCount; ++i) window.padKeys[i] = keyFromToken(settings.padKeys[i]);
    return window;
}

UserSettings withWindowSettings(UserSettings settings, const WindowSettings& window) {
    settings.fullscreen = window.fullscreen;
    // A window that reports no size or position leaves the earlier value standing. Scaling and pad
    // keys are not taken back either, so they keep what `settings` held.
    if (window.size) settings.windowSize = WindowSize{window.size->first, window.size->second};
    if (window.position) settings.windowPosition = WindowPosition{window.position->first, window.position->second};
    settings.volume = window.volume;
    settings.muted = window.muted;
    return settings;
}

void keepWindowChanges(const PlayerSettings& settings, const SdlBackend& window) {
    // Both sides start from the settings in force, so a volume given on the command line is not
    // written to the file unless the window's volume now differs from it.
    keepChangedSettings(settings, settings.inForce, withWindowSettings(settings.inForce, window.currentSettings()));
}

}  // namespace froze
#endif
