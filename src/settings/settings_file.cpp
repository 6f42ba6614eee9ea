/*
 * Turns the player's settings into lines of NAME = VALUE and back, and reads and writes the file
 * that holds them. One table of names, readers and writers drives it: setting a value, showing it
 * and rewriting its line all look the name up there, and the index found also picks the setting's
 * flag among those named or changed. Parsing gathers problems by line number and goes on, leaving
 * a refused setting as it was. Rewriting edits the old text rather than making a new one, so
 * comments and unknown names survive.
 */
#include "settings/settings_file.h"

#include <cerrno>
#include <charconv>
#include <cstdio>

#include "common/escaped_text.h"
#include "common/utf8_path.h"
#include "common/whole_file.h"
#include "machine/key_names.h"

namespace froze {

namespace {

// One row of the table. `read` returns false for a bad value; both functions are plain pointers,
// so the lambdas that fill them cannot capture anything.
struct SettingKind {
    std::string_view name;
    std::string_view expected;  // said when a value is bad
    bool (*read)(UserSettings&, std::string_view);
    std::string (*write)(const UserSettings&);
};

std::optional<bool> readYesNo(std::string_view text) {
    if (text == "yes") return true;
    if (text == "no") return false;
    return std::nullopt;
}

std::string yesNo(bool value) { return value ? "yes" : "no"; }

std::optional<int> readWhole(std::string_view text) {
    int value = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    // Stopping short of the end refuses "12px", and a number too big for an int comes back as an
    // error. A leading minus is read, but a plus or a space is not.
    if (text.empty() || error != std::errc() || stop != end) return std::nullopt;
    return value;
}

// "A<separator>B" as two whole numbers.
std::optional<std::pair<int, int>> readPair(std::string_view text, char separator) {
    // Splits at the first separator, so "1x2x3" leaves "2x3" as the second number, which is
    // refused. "100, 50" fails too, for its space.
    const std::size_t at = text.find(separator);
    if (at == std::string_view::npos) return std::nullopt;
    const std::optional<int> first = readWhole(text.substr(0, at));
    const std::optional<int> second = readWhole(text.substr(at + 1));
    if (!first || !second) return std::nullopt;
    return std::pair{*first, *second};
}

// The largest window any system makes; beyond it a number is a typing error.
constexpr int largestWindowSide = 16384;

// A window's size or position: "A<separator>B" with both from `least` to the largest side, or
// auto for the system's choice.
template <typename Place>
bool readPlace(std::optional<Place>& place, std::string_view text, char separator, int least) {
    if (text == "auto") {
        place.reset();
        return true;
    }
    const auto pair = readPair(text, separator);
    // Both limits are included. A size has 1 as its least, so "0x600" is refused; a position goes
    // down to -16384, left of or above the desktop's top left.
    const auto fits = [&](int value) { return value >= least && value <= largestWindowSide; };
    if (!pair || !fits(pair->first) || !fits(pair->second)) return false;
    place = Place{pair->first, pair->second};
    return true;
}

template <typename Place>
std::string placeText(const std::optional<Place>& place, char separator) {
    if (!place) return "auto";
    // Needs a type with exactly two fields, in the order readPlace fills them.
    const auto [first, second] = *place;
    return std::to_string(first) + separator + std::to_string(second);
}

bool readPadKey(std::string& key, std::string_view text) {
    // The text is kept as typed once it is known to name a key, so it is written back unchanged.
    if (text != "none" && !keyFromToken(text)) return false;
    key = std::string(text);
    return true;
}

// The button is a template argument because the lambdas must turn into plain function pointers and
// so cannot capture it.
template <PadButton button>
SettingKind padSetting(std::string_view name) {
    return {name, "a key's name (enter, space, q, up, f1, ...) or none",
            [](UserSettings& s, std::string_view text) {
                return readPadKey(s.padKeys[static_cast<std::size_t>(button)], text);
            },
            [](const UserSettings& s) { return s.padKeys[static_cast<std::size_t>(button)]; }};
}

// A row's place here is the setting's index everywhere else, and the order in which missing lines
// are added to a file. A row fewer than settingCount would still compile, leaving an empty name
// and null functions at the end.
const std::array<SettingKind, settingCount>& settingKinds() {
    static const std::array<SettingKind, settingCount> kinds{{
        {"fullscreen", "yes or no",
         [](UserSettings& s, std::string_view text) {
             const std::optional<bool> value = readYesNo(text);
             if (value) s.fullscreen = *value;
             return value.has_value();
         },
         [](const UserSettings& s) { return yesNo(s.fullscreen); }},
        {"window_size", "WIDTHxHEIGHT in pixels, for instance 1280x960, or auto",
         [](UserSettings& s, std::string_view text) { return readPlace(s.windowSize, text, 'x', 1); },
         [](const UserSettings& s) { return placeText(s.windowSize, 'x'); }},
        {"window_position", "X,Y in pixels from the desktop's top left, for instance 100,50, or auto",
         [](UserSettings& s, std::string_view text) {
             return readPlace(s.windowPosition, text, ',', -largestWindowSide);
         },
         [](const UserSettings& s) { return placeText(s.windowPosition, ','); }},
        {"volume", "a whole number from 0 to 100 (per cent)",
         [](UserSettings& s, std::string_view text) {
             const std::optional<int> value = readWhole(text);
             if (!value || *value < 0 || *value > UserSettings::loudest) return false;
             s.volume = *value;
             return true;
         },
         [](const UserSettings& s) { return std::to_string(s.volume); }},
        {"mute", "yes or no",
         [](UserSettings& s, std::string_view text) {
             const std::optional<bool> value = readYesNo(text);
             if (value) s.muted = *value;
             return value.has_value();
         },
         [](const UserSettings& s) { return yesNo(s.muted); }},
        {"opl", "nuked or mame",
         [](UserSettings& s, std::string_view text) {
             // Other words must be turned away first, since the choice below takes whatever is not
             // "nuked" for "mame".
             if (text != "nuked" && text != "mame") return false;
             s.opl = text == "nuked" ? OplCore::Nuked : OplCore::Mame;
             return true;
         },
         [](const UserSettings& s) { return std::string(s.opl == OplCore::Nuked ? "nuked" : "mame"); }},
        {"scaling", "whole (whole multiples of the pixels only) or fill",
         [](UserSettings& s, std::string_view text) {
             if (text != "whole" && text != "fill") return false;
             s.scaling = text == "whole" ? Scaling::WholePixels : Scaling::Fill;
             return true;
         },
         [](const UserSettings& s) { return std::string(s.scaling == Scaling::WholePixels ? "whole" : "fill"); }},
        padSetting<PadButton::A>("pad_a"),
        padSetting<PadButton::B>("pad_b"),
        padSetting<PadButton::X>("pad_x"),
        padSetting<PadButton::Y>("pad_y"),
        padSetting<PadButton::Start>("pad_start"),
        padSetting<PadButton::Back>("pad_back"),
    }};
    return kinds;
}

// Built once from the table and kept for the whole run, so the span that settingNames hands out
// stays valid.
const std::array<std::string_view, settingCount>& names() {
    static const std::array<std::string_view, settingCount> list = [] {
        std::array<std::string_view, settingCount> result;
        for (std::size_t i = 0; i < settingCount; ++i) result[i] = settingKinds()[i].name;
        return result;
    }();
    return list;
}

std::optional<std::size_t> settingIndex(std::string_view name) {
    for (std::size_t i = 0; i < settingCount; ++i)
        if (settingKinds()[i].name == name) return i;
    return std::nullopt;
}

// Dropping "\r" as well lets files with Windows line ends be read.
std::string_view trimmed(std::string_view text) {
    const std::size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

// Takes the next line off `text`, without its line end.
std::string_view nextLine(std::string_view& text) {
    const std::size_t end = text.find('\n');
    const std::string_view line = text.substr(0, end);
    // After the last line the view becomes empty, which ends the callers' loops; a final line end
    // therefore yields no extra blank line.
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    return line;
}

// The name and value of a line that sets something; nothing for a blank line or a comment.
struct NameAndValue {
    std::string_view name, value;
};
std::optional<NameAndValue> splitLine(std::string_view line) {
    line = trimmed(line);
    // A comment must begin its line: "volume = 50 # low" has the value "50 # low", which is
    // refused.
    if (line.empty() || line.front() == '#' || line.front() == ';') return std::nullopt;
    const std::size_t equals = line.find('=');
    // A line without "=" counts as a bare name with an empty value, so withSettingsChanged can
    // still find and replace it.
    if (equals == std::string_view::npos) return NameAndValue{line, {}};
    return NameAndValue{trimmed(line.substr(0, equals)), trimmed(line.substr(equals + 1))};
}

std::string shownPath(const std::filesystem::path& path) { return quote(utf8FromPath(path), quotedPath); }

std::string lineOf(std::size_t index, const UserSettings& settings) {
    return std::string(settingKinds()[index].name) + " = " + settingKinds()[index].write(settings) + "\n";
}

}  // namespace

std::span<const std::string_view> settingNames() { return names(); }

std::optional<std::string> setSetting(UserSettings& settings, std::string_view name, std::string_view value) {
    const std::optional<std::size_t> index = settingIndex(name);
    if (!index) return "there is no setting " + quote(name, quotedTyping);
    const SettingKind& kind = settingKinds()[*index];
    // The value is read into a copy, so a refused one leaves the caller's settings untouched.
    UserSettings changed = settings;
    if (!kind.read(changed, value))
        return "bad " + std::string(name) + " " + quote(value, quotedTyping) + ": expected " +
               std::string(kind.expected);
    settings = changed;
    return std::nullopt;
}

std::string settingText(const UserSettings& settings, std::string_view name) {
    const std::optional<std::size_t> index = settingIndex(name);
    return index ? settingKinds()[*index].write(settings) : std::string();
}

ParsedSettings parseSettings(std::string_view text) {
    ParsedSettings parsed;
    // Copied before the loop, which uses up the view as it takes lines off it.
    parsed.text = std::string(text);
    int number = 0;
    while (!text.empty()) {
        ++number;
        const std::string_view line = nextLine(text);
        const std::optional<NameAndValue> setting = splitLine(line);
        if (!setting) continue;
        const std::string where = "line " + std::to_string(number) + ": ";
        // splitLine gives the same answer for "volume" and "volume =", so the "=" is looked for
        // again: the first is reported as a malformed line, the second as a bad value.
        if (trimmed(line).find('=') == std::string_view::npos) {
            parsed.problems.push_back(where + quote(trimmed(line), quotedTyping) + " is not NAME = VALUE");
            continue;
        }
        // When a name comes twice the later good value wins; a bad later one leaves the earlier in
        // force.
        if (std::optional<std::string> problem = setSetting(parsed.settings, setting->name, setting->value)) {
            parsed.problems.push_back(where + *problem);
            continue;
        }
        // The index is certain to exist here, because setSetting has just accepted the name.
        parsed.named[*settingIndex(setting->name)] = true;
    }
    return parsed;
}

// With volume changed to 70 and mute to yes, "volume = 50\n# mine" becomes "volume = 70\n#
// mine\nmute = yes\n".
std::string withSettingsChanged(std::string_view text, const UserSettings& settings, const SettingsNamed& changed) {
    std::string result = text.empty() ? "# froze's settings; froze --settings-show lists them all.\n" : "";
    SettingsNamed written{};
    while (!text.empty()) {
        const std::string_view line = nextLine(text);
        const std::optional<NameAndValue> setting = splitLine(line);
        const std::optional<std::size_t> index = setting ? settingIndex(setting->name) : std::nullopt;
        // Each line naming a changed setting is replaced, duplicates too; otherwise an old value
        // further down would win at the next reading.
        if (index && changed[*index]) {
            result += lineOf(*index, settings);
            written[*index] = true;
        } else {
            // A last line without a line end gains one here, so that lines added below start on
            // their own.
            result += std::string(line) + "\n";
        }
    }
    for (std::size_t i = 0; i < settingCount; ++i)
        if (changed[i] && !written[i]) result += lineOf(i, settings);
    return result;
}

ParsedSettings readSettingsFile(const std::filesystem::path& file) {
    std::error_code error;
    // An absent file is no problem and gives the defaults. If the check itself fails, reading goes
    // on and the failure is reported below.
    if (!std::filesystem::exists(file, error) && !error) return {};
    constexpr std::size_t longestSettingsFile = 1024 * 1024;
    const WholeFile read = std::filesystem::is_regular_file(file, error)
                               ? readWholeFile(utf8FromPath(file), longestSettingsFile)
                               : WholeFile{{}, EISDIR, false};
    if (read.error != 0 || read.tooLong) {
        ParsedSettings unread;
        unread.problems.push_back(read.tooLong ? "cannot be read: it is longer than 1 MiB"
                                               : "cannot be read: it is not a readable file");
        return unread;
    }
    return parseSettings(read.bytes);
}

std::optional<std::string> writeSettingsFile(const std::filesystem::path& file, const std::string& text) {
    std::error_code error;
    const std::filesystem::path folder = file.parent_path();
    if (!folder.empty()) std::filesystem::create_directories(folder, error);
    if (error) return "cannot make the folder " + shownPath(folder) + ": " + error.message();
    std::filesystem::path temporary = file;
    // Added to the whole name, so the temporary file lies in the same folder and the rename need
    // not cross file systems.
    temporary += ".new";
    {
        std::FILE* out = std::fopen(utf8FromPath(temporary).c_str(), "wb");
        if (out == nullptr) return "cannot write " + shownPath(temporary);
        const bool written = std::fwrite(text.data(), 1, text.size(), out) == text.size();
        // Closing comes first in the test so that it happens even after a short write. It can fail
        // by itself, when the last buffered bytes do not reach the disk.
        if (std::fclose(out) != 0 || !written) {
            std::filesystem::remove(temporary, error);
            return "cannot write " + shownPath(temporary);
        }
    }
    // Until this step the old file is untouched, so a failed write costs only the temporary file.
    std::filesystem::rename(temporary, file, error);
    if (error) {
        // A separate error code, so that removing the file does not overwrite the rename's error
        // before the message uses it.
        std::error_code ignored;
        std::filesystem::remove(temporary, ignored);
        return "cannot put " + shownPath(temporary) + " in place of " + shownPath(file) + ": " + error.message();
    }
    return std::nullopt;
}

}  // namespace froze
