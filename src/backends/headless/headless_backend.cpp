#include "backends/headless/headless_backend.h"

#include "sound/wav_recorder.h"

namespace froze {

HeadlessBackend::HeadlessBackend(const Options& options, KeyScriptPlayer keys)
    : startTimeOfDay_(options.startTimeOfDay), keys_(std::move(keys)) {
    if (options.wavPath) recorder_ = std::make_unique<WavRecorder>(*options.wavPath, options.opl);
}

HeadlessBackend::~HeadlessBackend() = default;

void HeadlessBackend::attach(const Screen& screen, KeyQueue& keys) { keys_.attach(screen, keys); }

void HeadlessBackend::waitUntil(double deadline) {
    if (deadline > now_) now_ = deadline;
}

void HeadlessBackend::keyboardRead(bool waitingForPress) {
    keys_.keyboardRead(waitingForPress, now_, timeOfDayAt(startTimeOfDay_, now_));
}

SoundSink& HeadlessBackend::sound() {
    if (recorder_) return *recorder_;
    return discard_;
}

bool HeadlessBackend::finishRecording() { return !recorder_ || recorder_->finish(now_); }

}  // namespace froze
