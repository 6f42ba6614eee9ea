/*
 * Turns key tokens into key strings and back, with one table of names serving both directions. A
 * printable character is its own token and skips the table.
 */
#include "machine/key_names.h"

#include <array>

namespace froze {
namespace {

struct NamedKey {
    std::string_view name;
    Key key;
};

// The array size must match the entries: a spare one would have an empty name, and an empty token
// would then find it.
const std::array<NamedKey, 27>& namedKeys() {
    static const std::array<NamedKey, 27> keys{{
        {"enter", Key(1, '\r')},
        {"space", Key(1, ' ')},
        {"esc", Key(1, '\x1b')},
        {"tab", Key(1, '\t')},
        {"backspace", Key(1, '\b')},
        {"up", extendedKey(scan::up)},
        {"down", extendedKey(scan::down)},
        {"left", extendedKey(scan::left)},
        {"right", extendedKey(scan::right)},
        {"home", extendedKey(scan::home)},
        {"end", extendedKey(scan::end)},
        {"pgup", extendedKey(scan::pageUp)},
        {"pgdn", extendedKey(scan::pageDown)},
        {"ins", extendedKey(scan::insert)},
        {"del", extendedKey(scan::del)},
        {"f1", extendedKey(scan::f1)},
        {"f2", extendedKey(scan::f1 + 1)},
        {"f3", extendedKey(scan::f1 + 2)},
        {"f4", extendedKey(scan::f1 + 3)},
        {"f5", extendedKey(scan::f1 + 4)},
        {"f6", extendedKey(scan::f1 + 5)},
        {"f7", extendedKey(scan::f1 + 6)},
        {"f8", extendedKey(scan::f1 + 7)},
        {"f9", extendedKey(scan::f1 + 8)},
        {"f10", extendedKey(scan::f1 + 9)},
        {"f11", extendedKey(scan::f11)},
        {"f12", extendedKey(scan::f12)},
    }};
    return keys;
}

// Space is left out, so it is written as "space" and a token never consists of a blank.
bool isPrintable(char c) { return c > ' ' && c < 127; }

}  // namespace

// Names match exactly, in lower case: "enter" is found, "Enter" is not.
std::optional<Key> keyFromToken(std::string_view token) {
    if (token.size() == 1 && isPrintable(token[0])) return Key(1, token[0]);
    for (const NamedKey& named : namedKeys())
        if (named.name == token) return named.key;
    return std::nullopt;
}

std::string tokenOfKey(const Key& key) {
    if (key.size() == 1 && isPrintable(key[0])) return key;
    for (const NamedKey& named : namedKeys())
        if (named.key == key) return std::string(named.name);
    // The cast keeps codes above 127 positive: a second byte of 133 gives "ext:133", where a
    // signed char would give -123. keyFromToken does not read the ext: and chr: forms back.
    if (key.size() == 2 && key[0] == '\0') return "ext:" + std::to_string(static_cast<unsigned char>(key[1]));
    if (key.size() == 1) return "chr:" + std::to_string(static_cast<unsigned char>(key[0]));
    return "?";
}

}  // namespace froze
