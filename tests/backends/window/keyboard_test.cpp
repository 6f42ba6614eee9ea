/*
 * Checks how SDL key and text events become PC keys in a KeyQueue, and when a held key repeats.
 * Each test feeds made-up events to the keyboard through the fixture's helpers, along with a time
 * in seconds, so nothing waits on a real clock. Presses reach the queue from handle and repeats
 * from deliverRepeats, which acts only when a test calls it. The tests then drain the queue and
 * compare what came out, so a key too many fails as surely as a missing one.
 */
#include "backends/window/sdl_keyboard.h"

#include <gtest/gtest.h>

#include <cstring>
#include <utility>
#include <vector>

namespace froze {
namespace {

// The pressed or released state follows from the type, so the two cannot disagree. A repeat other
// than 0 marks a key-down that the host made itself while the key was held.
SDL_Event keyEvent(Uint32 type, SDL_Keycode sym, SDL_Scancode scancode, Uint16 mod = KMOD_NONE, Uint8 repeat = 0) {
    SDL_Event event{};
    event.type = type;
    event.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    event.key.repeat = repeat;
    event.key.keysym.sym = sym;
    event.key.keysym.scancode = scancode;
    event.key.keysym.mod = mod;
    return event;
}

SDL_Event textEvent(const char* text) {
    SDL_Event event{};
    event.type = SDL_TEXTINPUT;
    // The cut for long text counts bytes, not characters, so it could split a UTF-8 sequence; keep
    // test strings short.
    std::strncpy(event.text.text, text, sizeof event.text.text - 1);
    return event;
}

// GoogleTest builds a new fixture for each test, so no held key or queued key carries over from
// one test to the next.
class KeyboardTest : public testing::Test {
protected:
    // This passes no repeat flag, so it is always a fresh press. A host repeat has to be built
    // with keyEvent directly.
    void down(SDL_Keycode sym, SDL_Scancode scancode, double now, Uint16 mod = KMOD_NONE) {
        keyboard.handle(keyEvent(SDL_KEYDOWN, sym, scancode, mod), now, queue);
    }
    void up(SDL_Keycode sym, SDL_Scancode scancode, double now) {
        keyboard.handle(keyEvent(SDL_KEYUP, sym, scancode), now, queue);
    }
    void text(const char* typed, double now) { keyboard.handle(textEvent(typed), now, queue); }
    // A printable key as the host sends it: the key-down, then its character.
    void type(SDL_Keycode sym, SDL_Scancode scancode, const char* typed, double now) {
        down(sym, scancode, now);
        text(typed, now);
    }
    // Popping empties the queue, so each call returns just the keys added since the last one.
    // Tests also call it between steps for that reason.
    std::vector<Key> taken() {
        std::vector<Key> keys;
        while (!queue.empty()) keys.push_back(queue.pop());
        return keys;
    }

    SdlKeyboard keyboard;
    KeyQueue queue;
};

TEST_F(KeyboardTest, KeysThatAreNotTextMapToPcCodes) {
    struct Case {
        SDL_Keycode sym;
        SDL_Scancode scancode;
        Uint16 mod;
        Key expected;
    };
    // Ctrl gives a letter's place in the alphabet: a is 1 and z is 26, which is 0x1a. Tab appears
    // twice because Shift changes its code.
    const Case cases[] = {
        {SDLK_RETURN, SDL_SCANCODE_RETURN, KMOD_NONE, "\r"},
        {SDLK_KP_ENTER, SDL_SCANCODE_KP_ENTER, KMOD_NUM, "\r"},
        {SDLK_ESCAPE, SDL_SCANCODE_ESCAPE, KMOD_NONE, "\x1b"},
        {SDLK_TAB, SDL_SCANCODE_TAB, KMOD_NONE, "\t"},
        {SDLK_TAB, SDL_SCANCODE_TAB, KMOD_LSHIFT, extendedKey(scan::shiftTab)},
        {SDLK_BACKSPACE, SDL_SCANCODE_BACKSPACE, KMOD_NONE, "\b"},
        {SDLK_UP, SDL_SCANCODE_UP, KMOD_NONE, extendedKey(scan::up)},
        {SDLK_DOWN, SDL_SCANCODE_DOWN, KMOD_NONE, extendedKey(scan::down)},
        {SDLK_LEFT, SDL_SCANCODE_LEFT, KMOD_NONE, extendedKey(scan::left)},
        {SDLK_RIGHT, SDL_SCANCODE_RIGHT, KMOD_NONE, extendedKey(scan::right)},
        {SDLK_HOME, SDL_SCANCODE_HOME, KMOD_NONE, extendedKey(scan::home)},
        {SDLK_END, SDL_SCANCODE_END, KMOD_NONE, extendedKey(scan::end)},
        {SDLK_PAGEUP, SDL_SCANCODE_PAGEUP, KMOD_NONE, extendedKey(scan::pageUp)},
        {SDLK_PAGEDOWN, SDL_SCANCODE_PAGEDOWN, KMOD_NONE, extendedKey(scan::pageDown)},
        {SDLK_INSERT, SDL_SCANCODE_INSERT, KMOD_NONE, extendedKey(scan::insert)},
        {SDLK_DELETE, SDL_SCANCODE_DELETE, KMOD_NONE, extendedKey(scan::del)},
        {SDLK_F1, SDL_SCANCODE_F1, KMOD_NONE, extendedKey(59)},
        // F9 to F11 alone are the window's volume keys, F12 alone its screenshot key; with Ctrl
        // they reach the game.
        {SDLK_F10, SDL_SCANCODE_F10, KMOD_LCTRL, extendedKey(68)},
        {SDLK_F11, SDL_SCANCODE_F11, KMOD_LCTRL, extendedKey(scan::f11)},
        {SDLK_F12, SDL_SCANCODE_F12, KMOD_LCTRL, extendedKey(scan::f12)},
        // The keypad's second labels while Num Lock is off.
        {SDLK_KP_8, SDL_SCANCODE_KP_8, KMOD_NONE, extendedKey(scan::up)},
        {SDLK_KP_2, SDL_SCANCODE_KP_2, KMOD_NONE, extendedKey(scan::down)},
        {SDLK_KP_9, SDL_SCANCODE_KP_9, KMOD_NONE, extendedKey(scan::pageUp)},
        {SDLK_KP_3, SDL_SCANCODE_KP_3, KMOD_NONE, extendedKey(scan::pageDown)},
        {SDLK_KP_PERIOD, SDL_SCANCODE_KP_PERIOD, KMOD_NONE, extendedKey(scan::del)},
        // Ctrl with a letter types its control character.
        {SDLK_a, SDL_SCANCODE_A, KMOD_LCTRL, "\x01"},
        {SDLK_z, SDL_SCANCODE_Z, KMOD_RCTRL, "\x1a"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(SDL_GetKeyName(c.sym));
        // No text event follows, so the expected key has to come from the key-down alone.
        down(c.sym, c.scancode, 0.0, c.mod);
        EXPECT_EQ(taken(), std::vector<Key>{c.expected});
        // Ends the hold before the next row, which may press the same key again, as the two Tab
        // rows do.
        up(c.sym, c.scancode, 0.1);
    }
}

TEST_F(KeyboardTest, PrintableKeysTypeTheHostsCharacter) {
    type(SDLK_a, SDL_SCANCODE_A, "a", 0.0);
    // The key-down carries no Shift here, so the capital can only have come from the text event.
    type(SDLK_b, SDL_SCANCODE_B, "B", 0.1);  // shifted: the character decides
    type(SDLK_1, SDL_SCANCODE_1, "!", 0.2);
    // With Num Lock on, the keypad types its digit.
    down(SDLK_KP_8, SDL_SCANCODE_KP_8, 0.3, KMOD_NUM);
    text("8", 0.3);
    EXPECT_EQ(taken(), (std::vector<Key>{"a", "B", "!", "8"}));
}

TEST_F(KeyboardTest, CharactersWithoutAPcCodeAreDropped) {
    type(SDLK_e, SDL_SCANCODE_E, "\xC3\xA9", 0.0);  // é
    // The literal is in two parts because a hex escape takes in every hex digit after it, and b is
    // one. The unmapped character sits in the middle to show that its neighbours survive.
    text(
        "a\xE2\x82\xAC"
        "b",
        0.1);  // an input method's text: a € b
    EXPECT_EQ(taken(), (std::vector<Key>{"a", "b"}));
}

TEST_F(KeyboardTest, ModifiersAndHostKeysTypeNothing) {
    down(SDLK_LSHIFT, SDL_SCANCODE_LSHIFT, 0.0, KMOD_LSHIFT);
    down(SDLK_LCTRL, SDL_SCANCODE_LCTRL, 0.0, KMOD_LCTRL);
    down(SDLK_CAPSLOCK, SDL_SCANCODE_CAPSLOCK, 0.0);
    // Return types "\r" on its own; it is Alt that hands it to the host.
    down(SDLK_RETURN, SDL_SCANCODE_RETURN, 0.0, KMOD_LALT);
    down(SDLK_PRINTSCREEN, SDL_SCANCODE_PRINTSCREEN, 0.0);
    for (const auto& [sym, scancode] : {std::pair{SDLK_F9, SDL_SCANCODE_F9}, std::pair{SDLK_F10, SDL_SCANCODE_F10},
                                        std::pair{SDLK_F11, SDL_SCANCODE_F11}, std::pair{SDLK_F12, SDL_SCANCODE_F12}}) {
        down(sym, scancode, 0.0);
        EXPECT_TRUE(SdlKeyboard::isHostKey(keyEvent(SDL_KEYDOWN, sym, scancode).key)) << SDL_GetKeyName(sym);
    }
    // Two seconds is well past the repeat delay, so a key that typed nothing but was still noted
    // as held would show up here.
    keyboard.deliverRepeats(2.0, queue);
    EXPECT_TRUE(taken().empty());

    EXPECT_TRUE(SdlKeyboard::isHostKey(keyEvent(SDL_KEYDOWN, SDLK_RETURN, SDL_SCANCODE_RETURN, KMOD_RALT).key));
    EXPECT_TRUE(SdlKeyboard::isHostKey(keyEvent(SDL_KEYDOWN, SDLK_KP_ENTER, SDL_SCANCODE_KP_ENTER, KMOD_LALT).key));
    EXPECT_TRUE(SdlKeyboard::isHostKey(keyEvent(SDL_KEYDOWN, SDLK_PRINTSCREEN, SDL_SCANCODE_PRINTSCREEN).key));
    EXPECT_FALSE(SdlKeyboard::isHostKey(keyEvent(SDL_KEYDOWN, SDLK_RETURN, SDL_SCANCODE_RETURN).key));
}

TEST_F(KeyboardTest, HeldKeyRepeatsAfterHalfASecondAtTenPointNineASecond) {
    down(SDLK_DOWN, SDL_SCANCODE_DOWN, 1.0);
    EXPECT_EQ(taken().size(), 1u);
    // Pressing at 1.0 instead of 0.0 shows that the delay counts from the press. Nothing may come
    // at 1.499, and the first repeat is due at exactly 1.5.
    keyboard.deliverRepeats(1.0 + Typematic::repeatDelaySeconds - 0.001, queue);
    EXPECT_TRUE(taken().empty());
    keyboard.deliverRepeats(1.5, queue);
    EXPECT_EQ(taken(), std::vector<Key>{extendedKey(scan::down)});
    // One second of repeats, asked for often: 10 more by 2.4 s, the 11th just after.
    int repeats = 0;
    // The tenth further repeat falls at 1.5 + 10 / 10.9, about 2.417, and the eleventh at about
    // 2.509, after the loop has ended.
    for (double t = 1.5; t < 2.5; t += 0.004) {
        keyboard.deliverRepeats(t, queue);
        repeats += static_cast<int>(taken().size());
        if (t < 1.5 + 10 / 10.9) {
            // Catches repeats that come too early or in a bunch, which the final total would miss.
            // At t = 1.7 the product is 2.18, so at most 3 are allowed; the extra one leaves room
            // for rounding.
            EXPECT_LE(repeats, static_cast<int>((t - 1.5) * 10.9) + 1) << t;
        }
    }
    EXPECT_EQ(repeats, 10);
    up(SDLK_DOWN, SDL_SCANCODE_DOWN, 2.5);
    keyboard.deliverRepeats(5.0, queue);
    EXPECT_TRUE(taken().empty());
}

TEST_F(KeyboardTest, HeldCharacterRepeatsFromItsPress) {
    type(SDLK_x, SDL_SCANCODE_X, "x", 0.0);
    // One late call must deliver everything due by then: the repeats at 0.5 and about 0.592, which
    // with the press make three. The added millisecond keeps rounding from hiding the last.
    keyboard.deliverRepeats(0.5 + Typematic::repeatPeriodSeconds + 0.001, queue);
    EXPECT_EQ(taken(), (std::vector<Key>{"x", "x", "x"}));
}

TEST_F(KeyboardTest, HostRepeatsAreIgnored) {
    down(SDLK_LEFT, SDL_SCANCODE_LEFT, 0.0);
    keyboard.handle(keyEvent(SDL_KEYDOWN, SDLK_LEFT, SDL_SCANCODE_LEFT, KMOD_NONE, 1), 0.03, queue);
    type(SDLK_q, SDL_SCANCODE_Q, "q", 0.1);
    keyboard.handle(keyEvent(SDL_KEYDOWN, SDLK_q, SDL_SCANCODE_Q, KMOD_NONE, 1), 0.13, queue);
    // The character arrives as an event of its own with no repeat flag, so the keyboard has to
    // remember that the key-down before it was ignored.
    text("q", 0.13);  // the host repeat's character goes with it
    EXPECT_EQ(taken(), (std::vector<Key>{extendedKey(scan::left), "q"}));
}

TEST_F(KeyboardTest, OnlyTheLastKeyPressedRepeats) {
    down(SDLK_LEFT, SDL_SCANCODE_LEFT, 0.0);
    down(SDLK_RIGHT, SDL_SCANCODE_RIGHT, 0.2);
    // Right took over the repeat at 0.2, before Left's first was due at 0.5, and is let go before
    // its own at 0.7. By 2.0 only the two presses are in the queue.
    up(SDLK_RIGHT, SDL_SCANCODE_RIGHT, 0.3);
    // Left is still held, but as on a PC it does not start again.
    keyboard.deliverRepeats(2.0, queue);
    EXPECT_EQ(taken(), (std::vector<Key>{extendedKey(scan::left), extendedKey(scan::right)}));

    down(SDLK_UP, SDL_SCANCODE_UP, 3.0);
    up(SDLK_LEFT, SDL_SCANCODE_LEFT, 3.1);  // releasing another key leaves it repeating
    // Exactly the delay after Up's press, so the result is the press and one repeat.
    keyboard.deliverRepeats(3.5, queue);
    EXPECT_EQ(taken(), (std::vector<Key>{extendedKey(scan::up), extendedKey(scan::up)}));
}

TEST_F(KeyboardTest, LostFocusStopsTheRepeat) {
    down(SDLK_UP, SDL_SCANCODE_UP, 0.0);
    // No key-up is sent, so this call alone has to end the hold. The press already in the queue
    // stays there.
    keyboard.releaseAll();
    keyboard.deliverRepeats(3.0, queue);
    EXPECT_EQ(taken().size(), 1u);
}

TEST_F(KeyboardTest, BusyProgramGetsAtMostABufferOfRepeats) {
    down(SDLK_RIGHT, SDL_SCANCODE_RIGHT, 0.0);
    // Throws away the press, so the counts below are of repeats alone.
    taken();
    // About 322 repeats have come due by now, the first at 0.5 and then 10.9 a second, but only 15
    // are delivered.
    keyboard.deliverRepeats(30.0, queue);
    EXPECT_EQ(taken().size(), 15u);
    // The repeats go on from then, not from the ones lost.
    keyboard.deliverRepeats(30.0 + Typematic::repeatPeriodSeconds / 2, queue);
    EXPECT_TRUE(taken().empty());
    keyboard.deliverRepeats(30.0 + Typematic::repeatPeriodSeconds + 0.001, queue);
    EXPECT_EQ(taken().size(), 1u);
}

}  // namespace
}  // namespace froze
