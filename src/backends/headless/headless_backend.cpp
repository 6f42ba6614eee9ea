/*
 * Passes each keyboard read to the key script with the virtual clock's program time and time of
 * day.
 */
#include "backends/headless/headless_backend.h"

namespace froze {

HeadlessBackend::HeadlessBackend(double startTimeOfDay, KeyScriptPlayer keys, SoundSink& sound)
    : clock_(startTimeOfDay), keys_(std::move(keys)), sound_(sound) {}

void HeadlessBackend::keyboardRead(bool waitingForPress) {
    keys_.keyboardRead(waitingForPress, clock_.now(), clock_.timeOfDay());
}

}  // namespace froze
