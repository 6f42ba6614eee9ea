/*
 * Builds the default path of the settings file from XDG_CONFIG_HOME or, failing that, from .config
 * in the home folder; nothing is created or checked for existence.
 */
#include "host/settings_place.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace froze {

namespace {

// A relative or empty value means unset, as the base directory rules say.
std::optional<std::filesystem::path> absoluteFromEnvironment(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr || value[0] != '/') return std::nullopt;
    return std::filesystem::path(value);
}

std::optional<std::filesystem::path> homeFolder() {
    if (std::optional<std::filesystem::path> home = absoluteFromEnvironment("HOME")) return home;
    // Reached when HOME is unset or not absolute; the entry is null when the user is not in the
    // password database.
    const passwd* entry = getpwuid(getuid());
    if (entry == nullptr || entry->pw_dir == nullptr || entry->pw_dir[0] != '/') return std::nullopt;
    return std::filesystem::path(entry->pw_dir);
}

}  // namespace

std::optional<std::filesystem::path> defaultSettingsFile() {
    std::optional<std::filesystem::path> folder = absoluteFromEnvironment("XDG_CONFIG_HOME");
    // The home folder is needed only here, so an absolute XDG_CONFIG_HOME is enough for a user
    // without one.
    if (!folder) {
        const std::optional<std::filesystem::path> home = homeFolder();
        if (!home) return std::nullopt;
        folder = *home / ".config";
    }
    return *folder / "froze" / "froze.ini";
}

}  // namespace froze
