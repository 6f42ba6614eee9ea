#pragma once
#include <array>
#include <filesystem>
#include <optional>
#include <string>

#include "app/command_line.h"
#include "settings/settings_file.h"

namespace froze {

enum class SettingOrigin { Default, File, CommandLine };

// The settings of one run: the file's, with the command line's over them.
struct PlayerSettings {
    std::optional<std::filesystem::path> file;  // none for a headless run or where the system names no place
    ParsedSettings fromFile;
    UserSettings inForce;
    std::array<SettingOrigin, settingCount> origins{};
};

// Reads the settings file (none when headless) and puts the command line over it. Each problem
// in the file is said in one line on standard error and ignored.
PlayerSettings loadPlayerSettings(const CommandLine& line);

// Where the file is and every setting in force, with where it comes from.
std::string settingsReport(const PlayerSettings& settings, bool headless);

// Writes into the file what the run changed from `before` to `after`, leaving the rest of the
// file as it was; nothing when nothing changed. A failure is said on standard error.
void keepChangedSettings(const PlayerSettings& settings, const UserSettings& before, const UserSettings& after);

}  // namespace froze
