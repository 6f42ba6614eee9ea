/*
 * Lets a key script type into another backend: a keyboard read goes to that backend first, then to
 * the script player with the current time. attach() gives the player its screen and key input.
 */
#pragma once
#include "machine/forwarding_backend.h"
#include "session/key_script.h"

namespace froze {

// Adds a key script's keys to another backend's input (--keys in a window).
class ScriptedBackend : public ForwardingBackend {
public:
    ScriptedBackend(Backend& inner, KeyScriptPlayer keys) : ForwardingBackend(inner), keys_(std::move(keys)) {}

    void attach(const Screen& screen, KeyInput& keys) override {
        ForwardingBackend::attach(screen, keys);
        keys_.attach(screen, ForwardingBackend::keys());
    }
    void keyboardRead(bool waitingForPress) override {
        ForwardingBackend::keyboardRead(waitingForPress);
        // Read once, so that both times given to the player agree.
        const double now = inner().now();
        keys_.keyboardRead(waitingForPress, now, timeOfDayAt(inner().startTimeOfDay(), now));
    }

    const KeyScriptPlayer& keyScript() const { return keys_; }

private:
    KeyScriptPlayer keys_;
};

}  // namespace froze
