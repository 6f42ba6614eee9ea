#pragma once
#include <filesystem>
#include <optional>

namespace froze {

// Where the player's settings file is by default: the user's configuration folder, then
// froze/froze.ini; nothing when the system names no such folder.
std::optional<std::filesystem::path> defaultSettingsFile();

}  // namespace froze
