/*
 * Turns SDL's key and text events into Keys for the machine. A key that is not text goes to the
 * typematic at once on key down; for any other, handle() notes the key and the time, and the text
 * event that follows brings the character, so the host's layout decides what is typed.
 * textScancode_, textPressTime_ and dropNextText_ carry this from one event to the next, so events
 * must arrive in SDL's order.
 */
#include "backends/window/sdl_keyboard.h"

#include <string_view>

#include "backends/window/window_screenshot.h"
#include "backends/window/window_settings_keeper.h"

namespace froze {

// SdlDevice asks this too, so that Shift or a lock key alone does not end the final screen.
bool SdlKeyboard::isModifier(SDL_Keycode keycode) {
    switch (keycode) {
        case SDLK_LSHIFT:
        case SDLK_RSHIFT:
        case SDLK_LCTRL:
        case SDLK_RCTRL:
        case SDLK_LALT:
        case SDLK_RALT:
        case SDLK_LGUI:
        case SDLK_RGUI:
        case SDLK_MODE:
        case SDLK_CAPSLOCK:
        case SDLK_NUMLOCKCLEAR:
        case SDLK_SCROLLLOCK: return true;
        default: return false;
    }
}

namespace {

// The keypad's second labels, which it types while Num Lock is off.
std::optional<char> keypadScanCode(SDL_Scancode scancode) {
    // Goes by scancode, the key's place on the board, whatever the layout. The keypad's 5 has no
    // second label here.
    switch (scancode) {
        case SDL_SCANCODE_KP_8: return scan::up;
        case SDL_SCANCODE_KP_2: return scan::down;
        case SDL_SCANCODE_KP_4: return scan::left;
        case SDL_SCANCODE_KP_6: return scan::right;
        case SDL_SCANCODE_KP_7: return scan::home;
        case SDL_SCANCODE_KP_1: return scan::end;
        case SDL_SCANCODE_KP_9: return scan::pageUp;
        case SDL_SCANCODE_KP_3: return scan::pageDown;
        case SDL_SCANCODE_KP_0: return scan::insert;
        case SDL_SCANCODE_KP_PERIOD: return scan::del;
        default: return std::nullopt;
    }
}

// Keys that are not text: control characters and extended keys (NUL + scan code).
std::optional<Key> nonTextKey(const SDL_Keysym& keysym) {
    const bool shift = (keysym.mod & KMOD_SHIFT) != 0;
    const bool ctrl = (keysym.mod & KMOD_CTRL) != 0;
    // Alt keeps Ctrl with a letter from becoming a control character below, since some layouts
    // report AltGr as Ctrl and Alt together and type text with it.
    const bool alt = (keysym.mod & KMOD_ALT) != 0;
    // With Num Lock on, the keypad's digits are left to the text event.
    if ((keysym.mod & KMOD_NUM) == 0) {
        if (const std::optional<char> code = keypadScanCode(keysym.scancode)) return extendedKey(*code);
    }
    switch (keysym.sym) {
        case SDLK_RETURN:
        case SDLK_KP_ENTER: return Key{"\r"};
        case SDLK_ESCAPE: return Key{"\x1b"};
        case SDLK_TAB: return shift ? extendedKey(scan::shiftTab) : Key{"\t"};
        case SDLK_BACKSPACE: return Key{"\b"};
        case SDLK_UP: return extendedKey(scan::up);
        case SDLK_DOWN: return extendedKey(scan::down);
        case SDLK_LEFT: return extendedKey(scan::left);
        case SDLK_RIGHT: return extendedKey(scan::right);
        case SDLK_HOME: return extendedKey(scan::home);
        case SDLK_END: return extendedKey(scan::end);
        case SDLK_PAGEUP: return extendedKey(scan::pageUp);
        case SDLK_PAGEDOWN: return extendedKey(scan::pageDown);
        case SDLK_INSERT: return extendedKey(scan::insert);
        case SDLK_DELETE: return extendedKey(scan::del);
        case SDLK_F11: return extendedKey(scan::f11);
        case SDLK_F12: return extendedKey(scan::f12);
        default: break;
    }
    // Relies on F1 to F10 being consecutive both in SDL's keycodes and in the scan codes: F3 gives
    // scan::f1 + 2. F11 and F12 lie outside that run and are handled above.
    if (keysym.sym >= SDLK_F1 && keysym.sym <= SDLK_F10)
        return extendedKey(static_cast<char>(scan::f1 + (keysym.sym - SDLK_F1)));
    // Ctrl with a letter types the control character, as on a PC; the host sends no text for it.
    if (ctrl && !alt && keysym.sym >= SDLK_a && keysym.sym <= SDLK_z)
        return Key(1, static_cast<char>(keysym.sym - SDLK_a + 1));
    // No key here tells handle() to wait for the text event.
    return std::nullopt;
}

}  // namespace

// SdlDevice acts on these keys itself, and handle() asks again so that they do not reach the
// program. Besides screenshots and volume there is Alt with either Enter, for full screen.
bool SdlKeyboard::isHostKey(const SDL_KeyboardEvent& event) {
    const SDL_Keysym& keysym = event.keysym;
    if (isScreenshotKey(event) || WindowSettingsKeeper::isVolumeKey(event)) return true;
    return (keysym.sym == SDLK_RETURN || keysym.sym == SDLK_KP_ENTER) && (keysym.mod & KMOD_ALT) != 0;
}

void SdlKeyboard::handle(const SDL_Event& event, double now, KeyInput& keys) {
    switch (event.type) {
        case SDL_KEYDOWN: {
            const SDL_KeyboardEvent& down = event.key;
            if (down.repeat != 0) {
                // The host's repeat: its text event follows and is dropped with it.
                textScancode_.reset();
                dropNextText_ = true;
                return;
            }
            // A repeat that brings no text, as from a held arrow, leaves the flag set; without
            // this line the next letter typed would be lost.
            dropNextText_ = false;
            // Returning before releaseAll() lets a held key go on repeating while Shift or another
            // modifier is pressed.
            if (isModifier(down.keysym.sym) || isHostKey(down)) return;
            // Like a PC keyboard, only the key pressed last repeats.
            typematic_.releaseAll();
            textScancode_.reset();
            if (const std::optional<Key> key = nonTextKey(down.keysym)) {
                typematic_.press(static_cast<int>(down.keysym.scancode), *key, now, keys);
            } else {
                textScancode_ = down.keysym.scancode;
                // Kept so that the hold counts from the key going down and not from the later text
                // event.
                textPressTime_ = now;
            }
            return;
        }
        case SDL_KEYUP:
            typematic_.release(static_cast<int>(event.key.keysym.scancode));
            // If the key is up before its text arrives, the character is still typed, but once and
            // without being held.
            if (textScancode_ == event.key.keysym.scancode) textScancode_.reset();
            return;
        case SDL_TEXTINPUT: {
            if (dropNextText_) {
                dropNextText_ = false;
                return;
            }
            // Only characters a PC keyboard types; others have no code in the machine's set.
            const std::string_view text(event.text.text);
            std::string typed;
            for (const char c : text) {
                // The bytes of a character beyond ASCII all fail this test, whether char is signed
                // or not, so an é vanishes whole and leaves no stray bytes.
                if (c >= ' ' && c <= '~') typed += c;
            }
            // One character from a known key is held under its scancode, so that the key's release
            // ends it. Longer text, or text without a key, is pushed character by character and
            // does not repeat.
            if (typed.size() == 1 && textScancode_) {
                typematic_.press(static_cast<int>(*textScancode_), Key(typed), textPressTime_, keys);
            } else {
                for (const char c : typed) keys.push(Key(1, c));
            }
            // A key press accounts for one text event only; a further one is pushed without a
            // hold.
            textScancode_.reset();
            return;
        }
        default: return;
    }
}

}  // namespace froze
