#pragma once
#include <array>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string_view>

namespace froze {

// The files the game reads from its folder.
inline constexpr std::array<std::string_view, 3> gameFileNames{"froze.bmp", "win.bmp", "froze.qvx"};

// The game's files cannot be found; the message says where they were looked for.
struct GameFolderError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Where the game's files are when --data names no folder. An installed game keeps them at a
// fixed place relative to its executable (links to the executable followed), so an unpacked
// package or a moved prefix finds them too. A build tree (the executable's folder lies in a
// folder holding CMakeCache.txt) runs in the working directory: nothing is returned; so does a
// system that does not tell the executable's path (an empty `executable`). A folder that holds
// the executable and the game's files beside it (a copied game folder) is that folder. Throws
// GameFolderError when `executable` is in none of these places.
std::optional<std::filesystem::path> defaultGameFolder(const std::filesystem::path& executable);

}  // namespace froze
