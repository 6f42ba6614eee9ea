/*
 * Turns SDL's controller events into keys typed on the shared SdlKeyboard. handle() keeps the map
 * of open pads up to date and passes button and axis events to button() and axis(), which choose a
 * Key and hold it through press() under an id that release() later ends. Back alone types on
 * release, straight into the KeyInput. Held ids, stick directions and Back's state are one set for
 * all pads. poll() and nextLook() pace the reading of pads through lastLook_.
 */
#include "backends/window/sdl_gamepad.h"

#include <cstdio>
#include <limits>

namespace froze {

namespace {

// Typematic ids past every keyboard scan code.
constexpr int buttonIdBase = 0x1000;
// A button id is at most 0x1000 + 0xff = 0x10ff, as SDL's button is one byte, so no button can
// share an id with a stick direction.
constexpr int stickLeft = 0x1100, stickRight = 0x1101, stickUp = 0x1102, stickDown = 0x1103;

// The stick counts as pushed past half way, and as back once under a quarter, so that a stick
// resting near the line does not type a stream of arrows.
constexpr int pushedBeyond = 16384;
constexpr int backUnder = 8192;

// What a button without a key of its own types: Esc, which the game reads nowhere but where any
// key will do, so that every button ends a "press any key" screen.
const Key anyKey{"\x1b"};

const Key upKey = extendedKey(scan::up), downKey = extendedKey(scan::down);
const Key leftKey = extendedKey(scan::left), rightKey = extendedKey(scan::right);

// Gives the button's place in PadKeys, so the numbers here must follow the order in which the
// settings store their keys.
std::optional<std::size_t> padButtonIndex(Uint8 button) {
    switch (button) {
        case SDL_CONTROLLER_BUTTON_A: return 0;
        case SDL_CONTROLLER_BUTTON_B: return 1;
        case SDL_CONTROLLER_BUTTON_X: return 2;
        case SDL_CONTROLLER_BUTTON_Y: return 3;
        case SDL_CONTROLLER_BUTTON_START: return 4;
        case SDL_CONTROLLER_BUTTON_BACK: return 5;
        default: return std::nullopt;
    }
}

std::optional<Key> arrowOf(Uint8 button) {
    switch (button) {
        case SDL_CONTROLLER_BUTTON_DPAD_UP: return upKey;
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN: return downKey;
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT: return leftKey;
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: return rightKey;
        default: return std::nullopt;
    }
}

// The digit a button types while Back is held.
std::optional<Key> digitOf(Uint8 button) {
    // A button without a digit, such as a shoulder, types nothing while Back is held. Back itself
    // does not get here: button() returns before asking.
    switch (button) {
        case SDL_CONTROLLER_BUTTON_DPAD_UP: return Key{"1"};
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: return Key{"2"};
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN: return Key{"3"};
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT: return Key{"4"};
        case SDL_CONTROLLER_BUTTON_A: return Key{"5"};
        case SDL_CONTROLLER_BUTTON_B: return Key{"6"};
        case SDL_CONTROLLER_BUTTON_X: return Key{"7"};
        case SDL_CONTROLLER_BUTTON_Y: return Key{"8"};
        case SDL_CONTROLLER_BUTTON_START: return Key{"0"};
        default: return std::nullopt;
    }
}

}  // namespace

// Failing here is not fatal: with no pad in pads_, poll() does nothing and nextLook() shortens no
// sleep.
SdlGamepad::SdlGamepad() {
    ready_ = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
    if (!ready_) std::fprintf(stderr, "froze: game pads cannot be used (%s)\n", SDL_GetError());
}

// Pads must be closed before their subsystem quits. SdlBackend destroys its state before it shuts
// SDL down, so SDL is still up here.
SdlGamepad::~SdlGamepad() {
    if (!ready_) return;
    for (const auto& [id, pad] : pads_) SDL_GameControllerClose(pad);
    SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

// Keep this list in step with the switch in handle(): SdlDevice sends an event there only if it is
// named here.
bool SdlGamepad::isPadEvent(const SDL_Event& event) {
    switch (event.type) {
        case SDL_CONTROLLERDEVICEADDED:
        case SDL_CONTROLLERDEVICEREMOVED:
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP:
        case SDL_CONTROLLERAXISMOTION: return true;
        default: return false;
    }
}

// Calls closer together than an eighth of the interval, about 4 ms, are skipped. The update only
// queues events; SdlDevice handles them right after this call.
void SdlGamepad::poll(double now) {
    if (pads_.empty() || now - lastLook_ < lookInterval / 8.0) return;
    lastLook_ = now;
    SDL_GameControllerUpdate();
}

// Infinity loses to any finite deadline in SdlDevice::sleepUntil's std::min, so without a pad the
// sleep keeps its own end.
double SdlGamepad::nextLook() const {
    return pads_.empty() ? std::numeric_limits<double>::infinity() : lastLook_ + lookInterval;
}

void SdlGamepad::press(int id, const Key& key, double now, SdlKeyboard& keyboard, KeyInput& keys) {
    held_.insert(id);
    keyboard.press(id, key, now, keys);
}

// An id that is not held is ignored: Back, which is never held through press(), or a button let go
// after releaseAll() has already ended it.
void SdlGamepad::release(int id, SdlKeyboard& keyboard) {
    if (held_.erase(id) != 0) keyboard.release(id);
}

// Centring the stick and dropping Back here lets the next pad start afresh. digitWhileBack_ can
// stay, since the next press of Back clears it.
void SdlGamepad::releaseAll(SdlKeyboard& keyboard) {
    for (const int id : held_) keyboard.release(id);
    held_.clear();
    stickX_ = stickY_ = 0;
    backHeld_ = false;
}

// Back's own key waits for its release, as only then is it known whether a digit was typed: Back
// down, A down, A up, Back up types just 5. Releases go by id and not by key, so A still ends its
// digit when Back is let go first.
SdlGamepad::News SdlGamepad::button(const SDL_ControllerButtonEvent& event, double now, SdlKeyboard& keyboard,
                                    KeyInput& keys) {
    const int id = buttonIdBase + event.button;
    const std::optional<std::size_t> index = padButtonIndex(event.button);
    const bool isBack = event.button == SDL_CONTROLLER_BUTTON_BACK;
    if (event.type == SDL_CONTROLLERBUTTONUP) {
        release(id, keyboard);
        // When releaseAll() has cleared backHeld_ in the meantime, Back's release types nothing.
        if (!isBack || !backHeld_) return News::changed;
        backHeld_ = false;
        if (digitWhileBack_) return News::changed;
        // Pushed once and not held, since the button is already up and must not repeat. The index
        // is there because padButtonIndex() knows Back.
        keys.push(keys_[*index].value_or(anyKey));
        return News::pressed;
    }
    if (isBack) {
        backHeld_ = true;
        digitWhileBack_ = false;
        // No key is typed yet, but reporting a press lets Back end the final screen at once.
        return News::pressed;
    }
    std::optional<Key> key;
    if (backHeld_) {
        key = digitOf(event.button);
        // Set only for a real digit: Back with a shoulder button still types Back's own key on
        // release.
        if (key) digitWhileBack_ = true;
    } else if (const std::optional<Key> arrow = arrowOf(event.button)) {
        key = arrow;
    } else {
        key = index ? keys_[*index].value_or(anyKey) : anyKey;
    }
    if (key) press(id, *key, now, keyboard, keys);
    return News::pressed;
}

SdlGamepad::News SdlGamepad::stick(int& direction, int value, int negativeId, int positiveId, const Key& negative,
                                   const Key& positive, double now, SdlKeyboard& keyboard, KeyInput& keys) {
    // Starting from the present direction is what keeps it in the gap between the two thresholds:
    // values 0, 17000, 10000, 8000 give 0, 1, 1, 0.
    int wanted = direction;
    if (value <= -pushedBeyond)
        wanted = -1;
    else if (value >= pushedBeyond)
        wanted = 1;
    else if (value > -backUnder && value < backUnder)
        wanted = 0;
    if (wanted == direction) return News::none;
    // One event can jump from one side to the other, so the old arrow is released first, while
    // `direction` still tells which id it had.
    if (direction != 0) release(direction < 0 ? negativeId : positiveId, keyboard);
    direction = wanted;
    if (direction == 0) return News::changed;
    press(direction < 0 ? negativeId : positiveId, direction < 0 ? negative : positive, now, keyboard, keys);
    return News::pressed;
}

SdlGamepad::News SdlGamepad::axis(const SDL_ControllerAxisEvent& event, double now, SdlKeyboard& keyboard,
                                  KeyInput& keys) {
    if (event.axis == SDL_CONTROLLER_AXIS_LEFTX)
        return stick(stickX_, event.value, stickLeft, stickRight, leftKey, rightKey, now, keyboard, keys);
    // SDL's vertical axis grows downwards, so negative values are up.
    if (event.axis == SDL_CONTROLLER_AXIS_LEFTY)
        return stick(stickY_, event.value, stickUp, stickDown, upKey, downKey, now, keyboard, keys);
    return News::none;
}

SdlGamepad::News SdlGamepad::handle(const SDL_Event& event, double now, SdlKeyboard& keyboard, KeyInput& keys) {
    switch (event.type) {
        case SDL_CONTROLLERDEVICEADDED: {
            // A pad there at the start may be announced twice; each open holds it once more.
            if (SDL_GameController* pad = SDL_GameControllerOpen(event.cdevice.which)) {
                // Pads are filed by instance id because the removal event names that id, while the
                // event handled here carries a device index.
                const SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad));
                if (!pads_.emplace(id, pad).second) SDL_GameControllerClose(pad);
            }
            // Counts the first interval from now; with a time long past, nextLook() would end the
            // next sleep at once.
            lastLook_ = now;
            return News::none;
        }
        case SDL_CONTROLLERDEVICEREMOVED: {
            const auto found = pads_.find(event.cdevice.which);
            if (found == pads_.end()) return News::none;
            SDL_GameControllerClose(found->second);
            pads_.erase(found);
            // Its buttons' releases never come.
            releaseAll(keyboard);
            return News::changed;
        }
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP: return button(event.cbutton, now, keyboard, keys);
        case SDL_CONTROLLERAXISMOTION: return axis(event.caxis, now, keyboard, keys);
        default: return News::none;
    }
}

}  // namespace froze
