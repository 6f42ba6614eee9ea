#pragma once
#include <SDL.h>

#include <ctime>
#include <filesystem>
#include <optional>
#include <string>

namespace froze {

class Screen;

// PrintScreen, with any modifier, and F12 alone: desktops often keep PrintScreen for their own
// screenshots (Debian's openbox, GNOME, KDE), so the window never sees it there.
bool isScreenshotKey(const SDL_KeyboardEvent& event);

// froze-YYYY-MM-DD-HHMMSS.png in `folder` at `time`, with -2, -3, ... after it while that name
// is taken; nothing when every name is.
std::optional<std::filesystem::path> freeScreenshotPath(const std::filesystem::path& folder, const std::tm& time);

// Saves the unscaled screen into `folder`, made when missing, under a free name of the local
// time; the note the window shows ("saved NAME"), after a line on standard error when it failed.
std::string saveWindowScreenshot(const Screen& screen, const std::filesystem::path& folder);

}  // namespace froze
