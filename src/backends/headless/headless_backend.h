#pragma once
#include <memory>
#include <optional>
#include <string>

#include "backends/headless/virtual_clock_backend.h"
#include "machine/backend.h"
#include "session/key_script.h"
#include "sound/mixer.h"

namespace froze {

class WavRecorder;

// No window and no sound device: program time is a virtual clock that moves only while the
// program waits, keys come from a key script, and the sound is rendered offline into a WAV file
// when one is asked for (and otherwise discarded).
class HeadlessBackend : public Backend {
public:
    struct Options {
        double startTimeOfDay = 12 * 3600.0;
        std::optional<std::string> wavPath;
        OplCore opl = OplCore::Nuked;
    };

    HeadlessBackend(const Options& options, KeyScriptPlayer keys);
    ~HeadlessBackend() override;

    void attach(const Screen& screen, KeyQueue& keys) override;
    double now() override { return now_; }
    double startTimeOfDay() override { return startTimeOfDay_; }
    void waitUntil(double deadline) override;
    void keyboardRead(bool waitingForPress) override;
    SoundSink& sound() override;

    // After the program has ended: renders the sound up to now and writes the WAV file.
    // False when it cannot be written; true without a WAV file.
    bool finishRecording();

private:
    double startTimeOfDay_;
    double now_ = 0.0;
    KeyScriptPlayer keys_;
    std::unique_ptr<WavRecorder> recorder_;
    DiscardingSoundSink discard_;
};

}  // namespace froze
