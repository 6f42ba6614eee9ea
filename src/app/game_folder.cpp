/*
 * Picks the folder of the game's files by trying places in a fixed order, starting from the
 * executable's real path: the installed place, a build tree, then the executable's own folder.
 */
#include "app/game_folder.h"

#include "common/escaped_text.h"

namespace froze {

std::optional<std::filesystem::path> defaultGameFolder(const std::filesystem::path& executable) {
    if (executable.empty()) return std::nullopt;
    std::error_code error;
    const std::filesystem::path file = std::filesystem::canonical(executable, error);
    if (error)
        throw GameFolderError("cannot tell where the game is installed; give the folder of its files with --data DIR");
    const std::filesystem::path folder = file.parent_path();
    const std::filesystem::path installed = (folder / FROZE_GAME_FILES_FROM_EXECUTABLE).lexically_normal();
    // From here on error is filled but not read: a place that cannot be examined counts as absent,
    // and the next one is tried.
    if (std::filesystem::is_directory(installed, error)) return installed;
    if (std::filesystem::exists(folder.parent_path() / "CMakeCache.txt", error)) return std::nullopt;
    // A copied game folder: the executable with its files beside it, started from anywhere.
    if (std::filesystem::exists(folder / "froze.bmp", error) || std::filesystem::exists(folder / "froze.qvx", error))
        return folder;
    throw GameFolderError("cannot find the game's files in " + quote(installed.string(), quotedPath) +
                          "; give their folder with --data DIR");
}

}  // namespace froze
