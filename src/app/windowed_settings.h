#pragma once
#ifdef FROZE_WINDOWED
#include "backends/window/window_settings.h"
#include "settings/settings.h"

namespace froze {

// The part of the player's settings that the window keeps.
WindowSettings windowSettingsOf(const Settings& settings);
// `settings` with the window's part taken from `window`.
Settings withWindowSettings(Settings settings, const WindowSettings& window);

}  // namespace froze
#endif
