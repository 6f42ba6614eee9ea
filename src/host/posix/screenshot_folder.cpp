/*
 * Works out the screenshots folder from the environment, the password database and the
 * user-dirs.dirs file, without creating it or checking that it exists. The home folder is settled
 * first, because the default configuration folder, a "$HOME" in the file and the fallback
 * "Pictures" all start from it. Without a home folder there is no result, even when
 * XDG_CONFIG_HOME is set.
 */
#include "host/screenshot_folder.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <string_view>

#include "common/whole_file.h"

namespace froze {

namespace {

std::optional<std::filesystem::path> homeFolder() {
    const char* home = std::getenv("HOME");
    if (home != nullptr && home[0] == '/') return std::filesystem::path(home);
    const passwd* entry = getpwuid(getuid());
    if (entry == nullptr || entry->pw_dir == nullptr || entry->pw_dir[0] != '/') return std::nullopt;
    return std::filesystem::path(entry->pw_dir);
}

// The XDG_PICTURES_DIR line of user-dirs.dirs: "$HOME/yyy" or "/yyy", in double quotes, with
// backslash escapes.
std::optional<std::filesystem::path> picturesFromUserDirs(const std::filesystem::path& file,
                                                          const std::filesystem::path& home) {
    constexpr std::size_t longestUserDirs = 64 * 1024;
    const WholeFile dirs = readWholeFile(file.string(), longestUserDirs);
    std::optional<std::filesystem::path> found;
    // The opening quote is part of the key, so the value starts right after the match; a
    // commented-out line does not match.
    constexpr std::string_view key = "XDG_PICTURES_DIR=\"";
    for (std::size_t lineStart = 0; lineStart < dirs.bytes.size();) {
        std::size_t lineEnd = dirs.bytes.find('\n', lineStart);
        if (lineEnd == std::string::npos) lineEnd = dirs.bytes.size();
        const std::string line = dirs.bytes.substr(lineStart, lineEnd - lineStart);
        // Moved on before the checks, so that each `continue` below goes to the next line instead
        // of repeating this one.
        lineStart = lineEnd + 1;
        const std::size_t start = line.find_first_not_of(" \t");
        if (start == std::string::npos || line.compare(start, key.size(), key) != 0) continue;
        std::string value;
        bool closed = false;
        for (std::size_t i = start + key.size(); i < line.size(); ++i) {
            if (line[i] == '"') {
                closed = true;
                break;
            }
            // The character after a backslash is taken as it is, so \" puts a quote into the value
            // instead of closing it.
            if (line[i] == '\\' && i + 1 < line.size()) ++i;
            value += line[i];
        }
        // A value without its closing quote is dropped, and an earlier line's folder stays in
        // force.
        if (!closed) continue;
        // With home /home/u, "$HOME/Pics" gives /home/u/Pics, while "$HOMES/Pics" fits neither
        // branch and is ignored.
        constexpr std::string_view homePrefix = "$HOME";
        // The last such line counts, as for a shell that sources the file.
        if (value.compare(0, homePrefix.size(), homePrefix) == 0 &&
            (value.size() == homePrefix.size() || value[homePrefix.size()] == '/'))
            found = home.string() + value.substr(homePrefix.size());
        else if (!value.empty() && value[0] == '/')
            found = value;
    }
    return found;
}

}  // namespace

std::optional<std::filesystem::path> screenshotFolder() {
    const std::optional<std::filesystem::path> home = homeFolder();
    if (!home) return std::nullopt;
    const char* config = std::getenv("XDG_CONFIG_HOME");
    const std::filesystem::path configFolder =
        config != nullptr && config[0] == '/' ? std::filesystem::path(config) : *home / ".config";
    const std::optional<std::filesystem::path> pictures = picturesFromUserDirs(configFolder / "user-dirs.dirs", *home);
    return (pictures ? *pictures : *home / "Pictures") / "froze";
}

}  // namespace froze
