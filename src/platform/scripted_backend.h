/*
 * Passes the whole backend interface on to an inner backend and adds a key script at two points,
 * attach and keyboardRead.
 */
#pragma once
#include "platform/backend.h"
#include "platform/key_script.h"

namespace froze {

// Adds a key script's keys to another backend's input (--keys in a window).
class ScriptedBackend : public Backend {
public:
    ScriptedBackend(Backend& inner, KeyScriptPlayer keys) : inner_(inner), keys_(std::move(keys)) {}

    void attach(const Screen& screen, KeyQueue& keys) override {
        // Both sources get the same queue, so their keys meet there.
        inner_.attach(screen, keys);
        keys_.attach(screen, keys);
    }
    double now() override { return inner_.now(); }
    double startTimeOfDay() override { return inner_.startTimeOfDay(); }
    double nowForTrace() override { return inner_.nowForTrace(); }
    void waitUntil(double deadline) override { inner_.waitUntil(deadline); }
    void keyboardRead(bool waitingForPress) override {
        // The inner backend reads first, so the script is given the time as it stands after that
        // read.
        inner_.keyboardRead(waitingForPress);
        const double now = inner_.now();
        keys_.keyboardRead(waitingForPress, now, timeOfDayAt(inner_.startTimeOfDay(), now));
    }
    SoundSink& sound() override { return inner_.sound(); }
    void fileOpened(const std::string& name) override { inner_.fileOpened(name); }

private:
    // Held by reference, so the inner backend must outlive this object.
    Backend& inner_;
    KeyScriptPlayer keys_;
};

}  // namespace froze
