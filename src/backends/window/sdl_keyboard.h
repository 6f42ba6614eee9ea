#pragma once
#include <SDL.h>

#include <optional>

#include "machine/key_queue.h"
#include "machine/typematic.h"

namespace froze {

// Turns SDL keyboard events into the keys a PC keyboard delivers, with its typematic. The host's
// own repeats are ignored.
class SdlKeyboard {
public:
    // Handles a keyboard event at program time `now`; keys typed go into `keys`.
    void handle(const SDL_Event& event, double now, KeyInput& keys);
    // Pushes the repeats of the held key that fell due up to `now`.
    void deliverRepeats(double now, KeyInput& keys) { typematic_.deliverRepeats(now, keys); }
    // A key typed by another device (a game pad) under its own `id`: it repeats, and gives way to
    // the next key pressed, like the keyboard's own.
    void press(int id, const Key& key, double now, KeyInput& keys) {
        textScancode_.reset();
        typematic_.press(id, key, now, keys);
    }
    void release(int id) { typematic_.release(id); }
    // Focus lost: the key-up may never arrive, so nothing stays held.
    void releaseAll() { typematic_.releaseAll(); }
    bool keyHeld() const { return typematic_.repeating(); }

    // Alt+Enter, the screenshot keys and the volume keys belong to the window, never to the game.
    static bool isHostKey(const SDL_KeyboardEvent& event);
    // Shift, Ctrl, Alt and the locks type nothing by themselves.
    static bool isModifier(SDL_Keycode keycode);

private:
    Typematic typematic_;
    // The key-down whose character the next text event carries.
    std::optional<SDL_Scancode> textScancode_;
    double textPressTime_ = 0.0;
    bool dropNextText_ = false;
};

}  // namespace froze
