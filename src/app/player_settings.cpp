/*
 * Layers the settings of a run: defaults, then the settings file, then the command line, with an
 * origin kept beside each value for the report. At the end of a run the settings before and after
 * are compared, and only the differing ones are written back. The file path decides much of this:
 * while it is empty, nothing is read and nothing is kept.
 */
#include "app/player_settings.h"

#include <algorithm>

#include "app/complaint.h"
#include "common/escaped_text.h"
#include "common/utf8_path.h"
#include "host/settings_place.h"

namespace froze {

namespace {

std::size_t indexOf(std::string_view name) {
    const auto names = settingNames();
    for (std::size_t i = 0; i < names.size(); ++i)
        if (names[i] == name) return i;
    // An unknown name gives the number of names, which is no valid index: callers that index
    // `origins` with the result must pass a known name.
    return names.size();
}

const char* originName(SettingOrigin origin) {
    switch (origin) {
        case SettingOrigin::Default: return "default";
        case SettingOrigin::File: return "settings file";
        case SettingOrigin::CommandLine: return "command line";
    }
    return "";
}

}  // namespace

PlayerSettings loadPlayerSettings(const CommandLine& line) {
    PlayerSettings settings;
    if (!line.headless) {
        if (line.settingsPath) {
            settings.file = std::filesystem::absolute(pathFromUtf8(*line.settingsPath));
        } else {
            settings.file = defaultSettingsFile();
        }
    }
    if (settings.file) {
        settings.fromFile = readSettingsFile(*settings.file);
        for (const std::string& problem : settings.fromFile.problems)
            complain("settings file " + quote(utf8FromPath(*settings.file), quotedPath) + ", " + problem +
                     " (ignored)");
    }
    settings.inForce = settings.fromFile.settings;
    // Entries that the file does not name stay at Default, the zero value that `origins` starts
    // with.
    for (std::size_t i = 0; i < settingCount; ++i)
        if (settings.fromFile.named[i]) settings.origins[i] = SettingOrigin::File;
    for (const auto& [name, value] : line.settingValues) {
        setSetting(settings.inForce, name, value);
        settings.origins[indexOf(name)] = SettingOrigin::CommandLine;
    }
    // This comes after the loop, so `line.opl` wins over an "opl" among the setting values.
    if (line.oplGiven) {
        settings.inForce.opl = line.opl;
        settings.origins[indexOf("opl")] = SettingOrigin::CommandLine;
    }
    return settings;
}

std::string settingsReport(const PlayerSettings& settings, bool headless) {
    std::string text = "settings file: ";
    if (headless) {
        text += "none: a headless run reads no settings file\n";
    } else if (!settings.file) {
        text += "none: the system names no folder for it\n";
    } else {
        // With an error code `exists` does not throw; a failed look returns false and reads as
        // "not there yet".
        std::error_code error;
        text += quote(utf8FromPath(*settings.file), quotedPath);
        text += std::filesystem::exists(*settings.file, error) ? "\n" : " (not there yet)\n";
    }
    for (std::size_t i = 0; i < settingCount; ++i) {
        const std::string_view name = settingNames()[i];
        text += std::string(name) + " = " + settingText(settings.inForce, name) + " (" +
                originName(settings.origins[i]) + ")\n";
    }
    return text;
}

void keepChangedSettings(const PlayerSettings& settings, const UserSettings& before, const UserSettings& after) {
    if (!settings.file) return;
    SettingsNamed changed{};
    // Values are compared by their text, so a difference that the text does not show counts as no
    // change.
    for (std::size_t i = 0; i < settingCount; ++i)
        changed[i] = settingText(after, settingNames()[i]) != settingText(before, settingNames()[i]);
    if (std::none_of(changed.begin(), changed.end(), [](bool one) { return one; })) return;
    // The new text starts from the one read at load time, with only the settings marked in
    // `changed` to be replaced.
    const std::string text = withSettingsChanged(settings.fromFile.text, after, changed);
    if (const std::optional<std::string> failure = writeSettingsFile(*settings.file, text))
        complain("the settings are not kept: " + *failure);
}

}  // namespace froze
