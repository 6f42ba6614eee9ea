#pragma once
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "sound/mixer.h"

namespace froze {

// A bad command line; the message names the problem. The program ends with status 2.
struct CommandLineError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct CommandLine {
    std::optional<std::string> dataDirectory;
    bool headless = false;
    std::optional<double> clock;  // seconds since midnight
    std::optional<std::string> keys;
    std::optional<std::string> tracePath;
    std::optional<std::string> wavPath;
    std::optional<std::string> recordPath;
    std::optional<std::string> replayPath;
    OplCore opl = OplCore::Nuked;
    bool oplGiven = false;  // a replay takes the record's emulator unless told otherwise
    // --set NAME=VALUE, each checked; they win over the settings file for this run.
    std::vector<std::pair<std::string, std::string>> settingValues;
    std::optional<std::string> settingsPath;
    bool settingsShow = false;
    bool help = false;
    bool version = false;
};

// The arguments after the program's name. Throws CommandLineError.
CommandLine parseCommandLine(std::span<const std::string_view> arguments);

// HH:MM:SS or HH:MM:SS.hh as seconds since midnight; nothing when malformed.
std::optional<double> parseClock(std::string_view text);

std::string helpText();
inline constexpr const char* versionText = "froze 1.1";

}  // namespace froze
