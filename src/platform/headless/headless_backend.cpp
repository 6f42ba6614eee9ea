/*
 * Runs the program on a simulated clock that jumps to each deadline instead of sleeping. Scripted
 * keys are played at keyboard reads, and sound goes to a WAV recorder if a path was given,
 * otherwise to discard_.
 */
#include "platform/headless/headless_backend.h"

#include <cmath>

#include "platform/wav_recorder.h"

namespace froze {

namespace {

constexpr double secondsPerDay = 86400.0;

}  // namespace

HeadlessBackend::HeadlessBackend(const Options& options, KeyScriptPlayer keys)
    : startTimeOfDay_(options.startTimeOfDay), keys_(std::move(keys)) {
    if (options.wavPath) recorder_ = std::make_unique<WavRecorder>(*options.wavPath, options.opl);
}

HeadlessBackend::~HeadlessBackend() = default;

void HeadlessBackend::attach(const Screen& screen, KeyQueue& keys) { keys_.attach(screen, keys); }

void HeadlessBackend::waitUntil(double deadline) {
    // A deadline already past leaves the clock alone, so time never runs backwards.
    if (deadline > now_) now_ = deadline;
}

void HeadlessBackend::keyboardRead(bool waitingForPress) {
    // The time of day wraps at midnight: a start of 86000 plus 500 seconds gives 100.
    keys_.keyboardRead(waitingForPress, now_, std::fmod(startTimeOfDay_ + now_, secondsPerDay));
}

SoundSink& HeadlessBackend::sound() {
    if (recorder_) return *recorder_;
    return discard_;
}

bool HeadlessBackend::finishRecording() { return !recorder_ || recorder_->finish(now_); }

}  // namespace froze
