#pragma once
#include <SDL.h>

#include <map>
#include <optional>
#include <set>

#include "backends/window/sdl_keyboard.h"
#include "backends/window/window_settings.h"
#include "machine/key_queue.h"

namespace froze {

// Turns game pads into keys of the keyboard, typed through its typematic. The D-pad and the left
// stick are the arrows; A, B, X, Y, Start and Back type the keys chosen for them. The game asks for
// digits on a few screens: while Back is held, the D-pad's up, right, down and left type 1 to 4,
// A, B, X and Y type 5 to 8 and Start types 0. Back released without a digit typed types its own
// key. A button without a key (the shoulders, the sticks' clicks, one set to none) types Esc.
// Every pad is the same one pad.
class SdlGamepad {
public:
    // While a pad is there, it is looked at this often at least (SDL has no wait on it).
    static constexpr double lookInterval = 1.0 / 30.0;

    enum class News { none, changed, pressed };

    SdlGamepad();
    ~SdlGamepad();
    SdlGamepad(const SdlGamepad&) = delete;
    SdlGamepad& operator=(const SdlGamepad&) = delete;

    void setKeys(const PadKeys& keys) { keys_ = keys; }
    // Handles a controller event at program time `now`; keys typed go into `keys`. Says whether a
    // key went down or up.
    News handle(const SDL_Event& event, double now, SdlKeyboard& keyboard, KeyInput& keys);
    // Reads the pads, whose news comes as events, when one is there and it is time.
    void poll(double now);
    // When the pads must be looked at next (infinity without a pad).
    double nextLook() const;

    static bool isPadEvent(const SDL_Event& event);

private:
    // A button or stick direction held, by its id in the typematic.
    void press(int id, const Key& key, double now, SdlKeyboard& keyboard, KeyInput& keys);
    void release(int id, SdlKeyboard& keyboard);
    News button(const SDL_ControllerButtonEvent& event, double now, SdlKeyboard& keyboard, KeyInput& keys);
    News axis(const SDL_ControllerAxisEvent& event, double now, SdlKeyboard& keyboard, KeyInput& keys);
    // One axis of the left stick moved to `value`: `direction` follows it, an arrow each way.
    News stick(int& direction, int value, int negativeId, int positiveId, const Key& negative, const Key& positive,
               double now, SdlKeyboard& keyboard, KeyInput& keys);
    void releaseAll(SdlKeyboard& keyboard);

    bool ready_ = false;
    std::map<SDL_JoystickID, SDL_GameController*> pads_;
    PadKeys keys_ = WindowSettings{}.padKeys;
    std::set<int> held_;
    int stickX_ = 0, stickY_ = 0;  // -1, 0 or 1: the left stick's direction on each axis
    bool backHeld_ = false;
    bool digitWhileBack_ = false;
    double lastLook_ = -1.0e9;
};

}  // namespace froze
