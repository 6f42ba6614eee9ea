#pragma once
#include <array>
#include <cstddef>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "settings/settings.h"

namespace froze {

// Every setting's name, in the order the file and --settings-show list them.
std::span<const std::string_view> settingNames();
inline constexpr std::size_t settingCount = 13;

// Sets the named setting from its text; what is wrong when the name is unknown or the value bad.
std::optional<std::string> setSetting(UserSettings& settings, std::string_view name, std::string_view value);
// The setting's value as the file writes it.
std::string settingText(const UserSettings& settings, std::string_view name);

// Which settings a text named (by their place in settingNames()).
using SettingsNamed = std::array<bool, settingCount>;

struct ParsedSettings {
    std::string text;  // as it was read
    UserSettings settings;
    SettingsNamed named{};
    // One line each: a line that is broken or names no setting, ignored.
    std::vector<std::string> problems;
};

// Lines "name = value"; blank lines and lines starting with '#' or ';' are comments.
ParsedSettings parseSettings(std::string_view text);

// A settings file's `text` with the settings `changed` set to their values in `settings`: the
// lines that name them are written anew in place, the others are added at the end, and every
// other line (comments, broken lines, names of a later version) stays as it was.
std::string withSettingsChanged(std::string_view text, const UserSettings& settings, const SettingsNamed& changed);

// Reads the file; a missing file is no settings and no problem.
ParsedSettings readSettingsFile(const std::filesystem::path& file);

// Writes `text` whole or not at all: into a temporary file beside `file`, then renamed over it,
// making a missing folder first. What failed when it cannot.
std::optional<std::string> writeSettingsFile(const std::filesystem::path& file, const std::string& text);

}  // namespace froze
