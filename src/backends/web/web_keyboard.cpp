/*
 * Turns the browser's key names into the byte strings a PC keyboard delivers and hands them to the
 * typematic. press translates first, then registers the key under a number idOf gives its physical
 * code; release finds the same number again, so a key-up matches its key-down whatever the
 * modifiers did meanwhile.
 */
#include "backends/web/web_keyboard.h"

#include <algorithm>
#include <array>
#include <utility>

namespace froze {

namespace {

std::optional<Key> namedKey(std::string_view key, unsigned modifiers) {
    static constexpr std::array<std::pair<std::string_view, char>, 10> extended{{
        {"ArrowUp", scan::up},
        {"ArrowDown", scan::down},
        {"ArrowLeft", scan::left},
        {"ArrowRight", scan::right},
        {"Home", scan::home},
        {"End", scan::end},
        {"PageUp", scan::pageUp},
        {"PageDown", scan::pageDown},
        {"Insert", scan::insert},
        {"Delete", scan::del},
    }};
    for (const auto& [name, code] : extended)
        if (key == name) return extendedKey(code);
    if (key == "Enter") return Key{"\r"};
    if (key == "Escape") return Key{"\x1b"};
    if (key == "Tab") return (modifiers & WebKeyboard::shift) ? extendedKey(scan::shiftTab) : Key{"\t"};
    if (key == "Backspace") return Key{"\b"};
    if (key == "F11") return extendedKey(scan::f11);
    if (key == "F12") return extendedKey(scan::f12);
    if (key.size() >= 2 && key.size() <= 3 && key[0] == 'F') {
        // "F5" gives 5 and "F10" gives 1 * 10 + 0 = 10; the range check drops other results, such
        // as 0 from "F0".
        const int number = key.size() == 2 ? key[1] - '0' : (key[1] - '0') * 10 + (key[2] - '0');
        if (number >= 1 && number <= 10) return extendedKey(static_cast<char>(scan::f1 + number - 1));
    }
    return std::nullopt;
}

}  // namespace

std::optional<Key> WebKeyboard::pcKey(std::string_view key, unsigned modifiers) {
    // A character outside ASCII takes several bytes in UTF-8, so it goes to namedKey too and
    // matches nothing there.
    if (key.size() != 1) return namedKey(key, modifiers);
    const char c = key[0];
    if (c < ' ' || c > '~') return std::nullopt;
    // Ctrl with a letter types the control character, as on a PC.
    if ((modifiers & ctrl) && !(modifiers & alt)) {
        const char lower = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
        // Either case gives the same code: 'C' and 'c' both become 3. Ctrl with a digit or sign
        // falls through and types the plain character.
        if (lower >= 'a' && lower <= 'z') return Key(1, static_cast<char>(lower - 'a' + 1));
    }
    return Key(1, c);
}

// The number is the code's index in codes_, so entries must never be removed or reordered while a
// key may be held.
int WebKeyboard::idOf(std::string_view code) {
    const auto known = std::find(codes_.begin(), codes_.end(), code);
    if (known != codes_.end()) return static_cast<int>(known - codes_.begin());
    codes_.emplace_back(code);
    return static_cast<int>(codes_.size() - 1);
}

bool WebKeyboard::press(std::string_view key, std::string_view code, unsigned modifiers, double now, KeyInput& keys) {
    const std::optional<Key> typed = pcKey(key, modifiers);
    if (!typed) return false;
    // Like a PC keyboard, only the key pressed last repeats.
    typematic_.press(idOf(code), *typed, now, keys);
    return true;
}

void WebKeyboard::release(std::string_view code) { typematic_.release(idOf(code)); }

}  // namespace froze
