#pragma once
#ifdef FROZE_WINDOWED
#include "app/player_settings.h"
#include "backends/window/sdl_backend.h"
#include "backends/window/window_settings.h"
#include "settings/settings.h"

namespace froze {

// The part of the player's settings that the window keeps.
WindowSettings windowSettingsOf(const UserSettings& settings);
// `settings` with the window's part taken from `window`.
UserSettings withWindowSettings(UserSettings settings, const WindowSettings& window);
// Writes into the settings file what the player changed in `window` since it opened.
void keepWindowChanges(const PlayerSettings& settings, const SdlBackend& window);

}  // namespace froze
#endif
