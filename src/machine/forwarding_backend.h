#pragma once
#include <string>

#include "machine/backend.h"
#include "machine/key_queue.h"

namespace froze {

// Passes every call on to the backend it wraps. A wrapper derives from it and overrides only what
// it changes, so that a new Backend call needs one edit here and none in the wrappers. The keys
// the wrapped backend types come through push() on their way out, where a wrapper sees each.
class ForwardingBackend : public Backend, public KeyInput {
public:
    explicit ForwardingBackend(Backend& inner) : inner_(inner) {}

    void attach(const Screen& screen, KeyInput& keys) override {
        keys_ = &keys;
        inner_.attach(screen, *this);
    }
    double now() override { return inner_.now(); }
    double startTimeOfDay() override { return inner_.startTimeOfDay(); }
    double nowForTrace() override { return inner_.nowForTrace(); }
    void waitUntil(double deadline) override { inner_.waitUntil(deadline); }
    void keyboardRead(bool waitingForPress) override { inner_.keyboardRead(waitingForPress); }
    SoundSink& sound() override { return inner_.sound(); }
    void fileWanted(const std::string& name) override { inner_.fileWanted(name); }
    void fileOpened(const std::string& name) override { inner_.fileOpened(name); }

    bool push(Key key) override { return keys_->push(std::move(key)); }
    bool empty() const override { return keys_->empty(); }

protected:
    Backend& inner() { return inner_; }
    // Where keys go on from here.
    KeyInput& keys() { return *keys_; }

private:
    Backend& inner_;
    KeyInput* keys_ = nullptr;
};

}  // namespace froze
