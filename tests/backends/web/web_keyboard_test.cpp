/*
 * Checks how a browser's key events become PC keys, with no browser or clock: one test translates
 * key names and modifier bits through a table, the other feeds presses, releases and times by hand
 * and counts what reaches the queue.
 */
#include "backends/web/web_keyboard.h"

#include <gtest/gtest.h>

namespace froze {
namespace {

constexpr unsigned shift = WebKeyboard::shift, ctrl = WebKeyboard::ctrl, alt = WebKeyboard::alt;

// Ctrl turns a letter of either case into its place in the alphabet: Z is the 26th, so 0x1A.
TEST(WebKeyboard, TypesThePcKeysThePageNames) {
    const struct {
        const char* key;
        unsigned modifiers;
        // Empty where the key types nothing.
        std::optional<Key> typed;
    } cases[] = {
        {"Enter", 0, Key{"\r"}},
        {"Escape", 0, Key{"\x1b"}},
        {"Tab", 0, Key{"\t"}},
        {"Tab", shift, extendedKey(scan::shiftTab)},
        {"Backspace", 0, Key{"\b"}},
        {"ArrowUp", 0, extendedKey(scan::up)},
        {"ArrowLeft", shift, extendedKey(scan::left)},
        {"PageDown", 0, extendedKey(scan::pageDown)},
        {"Delete", 0, extendedKey(scan::del)},
        {"F1", 0, extendedKey(scan::f1)},
        {"F10", 0, extendedKey(static_cast<char>(scan::f1 + 9))},
        {"F11", 0, extendedKey(scan::f11)},
        {"F12", 0, extendedKey(scan::f12)},
        {"q", 0, Key{"q"}},
        {"Q", shift, Key{"Q"}},
        {" ", 0, Key{" "}},
        {"7", 0, Key{"7"}},
        {"a", ctrl, Key{"\x01"}},
        {"Z", ctrl | shift, Key{"\x1a"}},
        {"a", ctrl | alt, Key{"a"}},  // AltGr on many layouts
        {"[", ctrl, Key{"["}},
        {"Shift", shift, std::nullopt},
        {"Control", ctrl, std::nullopt},
        {"Dead", 0, std::nullopt},
        {"\xc3\xa9", 0, std::nullopt},  // é: no code in the PC's set
        {"F13", 0, std::nullopt},
        {"F0", 0, std::nullopt},
        {"Unidentified", 0, std::nullopt},
        {"", 0, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(WebKeyboard::pcKey(c.key, c.modifiers), c.typed) << c.key << " " << c.modifiers;
}

TEST(WebKeyboard, APhysicalKeyRepeatsUntilItsOwnRelease) {
    WebKeyboard keyboard;
    KeyQueue keys;
    EXPECT_TRUE(keyboard.press("ArrowRight", "ArrowRight", 0, 0.0, keys));
    // Shift types nothing, and neither its press nor its release may stop the arrow's repeat.
    EXPECT_FALSE(keyboard.press("Shift", "ShiftLeft", shift, 0.1, keys));
    keyboard.release("ShiftLeft");
    keyboard.release("ScreenArrowRight");  // the on-screen key of the same name is another key
    // The press at 0.0 typed one key and the first repeat is due at 0.5, the second only near
    // 0.59, so two in all by 0.55.
    keyboard.deliverRepeats(0.55, keys);
    int typed = 0;
    // Draining the queue here lets the last check see only keys typed after the release.
    for (; !keys.empty(); keys.pop()) ++typed;
    EXPECT_EQ(typed, 2);
    keyboard.release("ArrowRight");
    keyboard.deliverRepeats(5.0, keys);
    EXPECT_TRUE(keys.empty());
}

}  // namespace
}  // namespace froze
