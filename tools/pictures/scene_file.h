#pragma once
#include <optional>
#include <string>

#include "scene.h"

namespace froze::pictures {

// Runs the scene script in the file at `path`. When the file cannot be read or the script has a
// mistake, says so on standard error and returns nothing.
std::optional<Picture> renderSceneFile(const std::string& path);

}  // namespace froze::pictures
