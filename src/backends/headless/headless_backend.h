#pragma once
#include "backends/headless/virtual_clock.h"
#include "machine/backend.h"
#include "session/key_script.h"

namespace froze {

// No window and no sound device: program time is a virtual clock, keys come from a key script,
// and the sound goes to the sink it is given (a WAV recording, or nowhere).
class HeadlessBackend : public Backend {
public:
    HeadlessBackend(double startTimeOfDay, KeyScriptPlayer keys, SoundSink& sound);

    void attach(const Screen& screen, KeyInput& keys) override { keys_.attach(screen, keys); }
    double now() override { return clock_.now(); }
    double startTimeOfDay() override { return clock_.startTimeOfDay(); }
    void waitUntil(double deadline) override { clock_.waitUntil(deadline); }
    void keyboardRead(bool waitingForPress) override;
    SoundSink& sound() override { return sound_; }
    const KeyScriptPlayer& keyScript() const { return keys_; }

private:
    VirtualClock clock_;
    KeyScriptPlayer keys_;
    SoundSink& sound_;
};

}  // namespace froze
