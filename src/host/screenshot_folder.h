#pragma once
#include <filesystem>
#include <optional>

namespace froze {

// Where the window's screenshots go: the user's pictures folder, then froze; nothing when the
// system names no such folder. The folder may not exist yet.
std::optional<std::filesystem::path> screenshotFolder();

}  // namespace froze
