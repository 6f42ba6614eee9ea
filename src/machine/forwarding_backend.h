#pragma once
#include <string>

#include "machine/backend.h"

namespace froze {

// Passes every call on to the backend it wraps. A wrapper derives from it and overrides only what
// it changes, so that a new Backend call needs one edit here and none in the wrappers.
class ForwardingBackend : public Backend {
public:
    explicit ForwardingBackend(Backend& inner) : inner_(inner) {}

    void attach(const Screen& screen, KeyQueue& keys) override { inner_.attach(screen, keys); }
    double now() override { return inner_.now(); }
    double startTimeOfDay() override { return inner_.startTimeOfDay(); }
    double nowForTrace() override { return inner_.nowForTrace(); }
    void waitUntil(double deadline) override { inner_.waitUntil(deadline); }
    void keyboardRead(bool waitingForPress) override { inner_.keyboardRead(waitingForPress); }
    SoundSink& sound() override { return inner_.sound(); }
    void fileWanted(const std::string& name) override { inner_.fileWanted(name); }
    void fileOpened(const std::string& name) override { inner_.fileOpened(name); }

protected:
    Backend& inner() { return inner_; }

private:
    Backend& inner_;
};

}  // namespace froze
