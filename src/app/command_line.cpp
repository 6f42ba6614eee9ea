/*
 * Turns the program's arguments into a CommandLine, or throws a CommandLineError that names the
 * problem, and builds the help text. parseCommandLine walks the arguments once, left to right,
 * with small helpers that check values and refuse repeats, and then tests which options go
 * together. Paths are only stored as text; opening them is left to the caller. The rows shown as
 * help are separate from the comparisons that recognise options, so a new option needs an entry in
 * both.
 */
#include "app/command_line.h"

#include <algorithm>
#include <array>

#include "common/escaped_text.h"
#include "settings/settings_file.h"

namespace froze {

namespace {

struct OptionHelp {
    const char* usage;
    const char* description;
};

// The size is written by hand and must match the rows: one row too many does not compile, while
// one too few leaves null pointers that helpText would add to a string.
constexpr std::array<OptionHelp, 14> optionHelp{{
    {"--data DIR", "change to DIR, where the game's files are, before starting"},
    {"--headless", "no window and no sound device; program time is a virtual clock"},
    {"--clock HH:MM:SS[.hh]", "headless: time of day at which the virtual clock starts (default 12:00:00)"},
    {"--keys SCRIPT", "type keys from SCRIPT: the script itself, @FILE to read a file, @- to read standard input"},
    {"--trace FILE", "write one line per event (mode, play, fm, key, seed, open, delete, end) to FILE"},
    {"--wav FILE", "headless: render the program's sound into a 16-bit PCM WAV file"},
    {"--opl nuked|mame",
     "which FM emulator to use (default nuked or the settings file's; a replay takes the record's)"},
    {"--record FILE", "write what the session takes from outside (clock, keys, files) to FILE"},
    {"--replay FILE", "play the session recorded in FILE again; --keys may then only wait, shot: and print"},
    {"--set NAME=VALUE", "use this setting for this run, whatever the settings file says (see --settings-show)"},
    {"--settings FILE", "the window's settings file is FILE instead of the usual one"},
    {"--settings-show", "show where the settings file is and every setting in force, with where it comes from"},
    {"--help", "show this help and end"},
    {"--version", "show the version and end"},
}};

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Reads exactly `digits` digits at `text[at]` (or 1 to `digits` when `atLeastOne`).
std::optional<int> readNumber(std::string_view text, std::size_t& at, std::size_t digits, bool atLeastOne) {
    // The position moves past the digits read even when the result is nothing, so a caller must
    // give up then. Callers ask for at most 2 digits, far from overflowing an int.
    std::size_t count = 0;
    int value = 0;
    while (count < digits && at < text.size() && isDigit(text[at])) {
        value = value * 10 + (text[at] - '0');
        ++at;
        ++count;
    }
    // With 2 digits asked for, "7:" gives 7 if one digit is enough and nothing otherwise. A third
    // digit is left unread, for the caller's next check to refuse.
    if (count == digits || (atLeastOne && count > 0)) return value;
    return std::nullopt;
}

bool expect(std::string_view text, std::size_t& at, char c) {
    if (at >= text.size() || text[at] != c) return false;
    ++at;
    return true;
}

// An option given with an empty value counts as given, since the test is whether target holds a
// string, not what the string is.
void setOnce(std::optional<std::string>& target, std::string_view option, std::string_view value) {
    if (target) throw CommandLineError("option " + std::string(option) + " is given more than once");
    target = std::string(value);
}

void addSettingValue(CommandLine& line, std::string_view text) {
    const std::size_t equals = text.find('=');
    if (equals == std::string_view::npos)
        throw CommandLineError("bad --set '" + std::string(text) + "': expected NAME=VALUE, for instance volume=50");
    const std::string name(text.substr(0, equals));
    const std::string value(text.substr(equals + 1));
    // One way to choose the emulator, with what it means for a replay.
    if (name == "opl") throw CommandLineError("the emulator is chosen with --opl, not --set opl");
    // Tried on a throwaway object, so that a bad name or value is refused while the line is read;
    // the pair itself is kept as text for later use.
    UserSettings scratch;
    if (const std::optional<std::string> problem = setSetting(scratch, name, value))
        throw CommandLineError("--set " + std::string(text) + ": " + *problem);
    const auto same = [&](const auto& given) { return given.first == name; };
    if (std::any_of(line.settingValues.begin(), line.settingValues.end(), same))
        throw CommandLineError("the setting " + name + " is given more than once");
    line.settingValues.emplace_back(name, value);
}

#ifdef _WIN32
constexpr const char* whereTheFilesAre =
    "Without options the game plays in a window. It reads its files from the folder of\n"
    "froze.exe, where the zip and the installer put them; a build tree from the working\n"
    "directory.\n";
#else
// The folder macro stands between string literals and is joined to them by the compiler, so it
// must itself expand to a string literal.
constexpr const char* whereTheFilesAre =
    "Without options the game plays in a window. An installed game reads its files from beside\n"
    "its executable (" FROZE_GAME_FILES_FROM_EXECUTABLE
    "), a build tree from the working directory, a\n"
    "copied game folder from the folder of its executable.\n";
#endif

}  // namespace

std::optional<double> parseClock(std::string_view text) {
    std::size_t at = 0;
    const std::optional<int> hours = readNumber(text, at, 2, true);
    if (!hours || !expect(text, at, ':')) return std::nullopt;
    const std::optional<int> minutes = readNumber(text, at, 2, false);
    if (!minutes || !expect(text, at, ':')) return std::nullopt;
    const std::optional<int> seconds = readNumber(text, at, 2, false);
    if (!seconds) return std::nullopt;
    double hundredths = 0;
    if (at < text.size()) {
        if (!expect(text, at, '.')) return std::nullopt;
        const std::size_t start = at;
        const std::optional<int> fraction = readNumber(text, at, 2, true);
        if (!fraction) return std::nullopt;
        // A single digit after the point means tenths: ".5" becomes 50 hundredths, while ".05"
        // stays 5. The distance from start tells the two apart, since the number alone has lost
        // its leading zero.
        hundredths = at - start == 1 ? *fraction * 10 : *fraction;
    }
    // Ranges are checked here because readNumber lets through anything up to 99. Text left over is
    // refused too, so the largest result is 86399.99, for 23:59:59.99, and 24:00:00 is malformed.
    if (at != text.size() || *hours > 23 || *minutes > 59 || *seconds > 59) return std::nullopt;
    return *hours * 3600.0 + *minutes * 60.0 + *seconds + hundredths / 100.0;
}

CommandLine parseCommandLine(std::span<const std::string_view> arguments) {
    CommandLine line;
    bool clockSeen = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string_view argument = arguments[i];
        // "--opt=value" as GNU tools take it: the value is everything after the first '='.
        const std::size_t equals = argument.starts_with("--") ? argument.find('=') : std::string_view::npos;
        const std::string_view option = argument.substr(0, equals);
        std::optional<std::string_view> attached;
        if (equals != std::string_view::npos) attached = argument.substr(equals + 1);
        bool valueTaken = false;
        // Calling this may move i on to the next argument, so a branch must call it exactly once,
        // and only for an option that takes a value. The next argument is taken whatever it looks
        // like: "--keys --headless" makes "--headless" the key script.
        const auto value = [&]() -> std::string_view {
            valueTaken = true;
            if (attached) return *attached;
            if (i + 1 >= arguments.size())
                throw CommandLineError("option " + std::string(option) + " needs an argument");
            return arguments[++i];
        };
        if (option == "--help") {
            line.help = true;
        } else if (option == "--version") {
            line.version = true;
        } else if (option == "--headless") {
            line.headless = true;
        } else if (option == "--data") {
            setOnce(line.dataDirectory, option, value());
        } else if (option == "--keys") {
            setOnce(line.keys, option, value());
        } else if (option == "--trace") {
            setOnce(line.tracePath, option, value());
        } else if (option == "--wav") {
            setOnce(line.wavPath, option, value());
        } else if (option == "--record") {
            setOnce(line.recordPath, option, value());
        } else if (option == "--replay") {
            setOnce(line.replayPath, option, value());
        } else if (option == "--set") {
            addSettingValue(line, value());
        } else if (option == "--settings") {
            setOnce(line.settingsPath, option, value());
        } else if (option == "--settings-show") {
            line.settingsShow = true;
        } else if (option == "--clock") {
            const std::string_view text = value();
            if (clockSeen) throw CommandLineError("option --clock is given more than once");
            clockSeen = true;
            line.clock = parseClock(text);
            if (!line.clock)
                throw CommandLineError("bad --clock value " + quote(text, quotedTyping) +
                                       ": expected HH:MM:SS or HH:MM:SS.hh, for instance 09:30:00");
        } else if (option == "--opl") {
            const std::string_view text = value();
            // opl has a default and cannot show whether it was chosen, so oplGiven does; the
            // caller also uses it to decide whether the emulator from the settings applies.
            if (line.oplGiven) throw CommandLineError("option --opl is given more than once");
            line.oplGiven = true;
            if (text == "nuked") {
                line.opl = OplCore::Nuked;
            } else if (text == "mame") {
                line.opl = OplCore::Mame;
            } else {
                throw CommandLineError("bad --opl value " + quote(text, quotedTyping) + ": expected nuked or mame");
            }
        } else if (option.starts_with("-")) {
            throw CommandLineError("unknown option " + quote(option, quotedTyping) + " (see --help)");
        } else {
            throw CommandLineError("unexpected argument " + quote(argument, quotedPath) + " (see --help)");
        }
        // This has to come after the branches: --headless=1 matches --headless, which never calls
        // value(), and is refused here, whereas --data=DIR has set valueTaken.
        if (attached && !valueTaken)
            throw CommandLineError("option " + escaped(option, quotedTyping) + " takes no value, not " +
                                   quote(argument, quotedTyping));
    }
    // Combinations are tested after the loop so that the order of the options does not matter.
    if (line.replayPath && line.recordPath)
        throw CommandLineError("options --record and --replay cannot be used together");
    // The record holds the time of day the session started at.
    if (line.headless && line.settingsPath)
        throw CommandLineError("option --settings cannot be used with --headless: a headless run reads no settings");
    if (line.replayPath && clockSeen) throw CommandLineError("option --clock cannot be used with --replay");
    // With --help or --version the program ends before any session, so these two demands are
    // dropped for them; the conflicts above still hold.
    if (!line.help && !line.version && !line.headless) {
        if (line.clock) throw CommandLineError("option --clock needs --headless");
        if (line.wavPath) throw CommandLineError("option --wav needs --headless");
    }
    return line;
}

std::string helpText() {
    std::string text = "Usage: froze [options]\n";
    text += whereTheFilesAre;
    text += "Paths given to --trace, --wav, --keys @FILE and shot: are taken from where froze starts.\n";
    for (const OptionHelp& option : optionHelp) {
        std::string usage = std::string("  ") + option.usage;
        // resize cuts as well as pads, so a usage longer than 23 characters would lose the gap
        // before its description. The longest now, --clock with 21, takes 23 with the indent and
        // gets 3 spaces.
        usage.resize(26, ' ');
        text += usage + option.description + "\n";
    }
    text += "Options with a value take it as the next argument or after '=' (--data=DIR).\n";
    text += "Exit status: 0 normal end or key script used up, 1 failure or no window, 2 bad command line.\n";
    return text;
}

}  // namespace froze
