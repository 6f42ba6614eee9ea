/*
 * Numbers the waits and keyboard reads, so that a key or a stop can be recorded with the call it
 * belongs to. Readings are written relative to current_, which therefore has to move here exactly
 * as it does in the replay.
 */
#include "session/recording_backend.h"

#include <algorithm>

namespace froze {

RecordingBackend::RecordingBackend(Backend& inner, SessionRecordWriter& writer, OplCore opl)
    : ForwardingBackend(inner), writer_(writer), startTimeOfDay_(inner.startTimeOfDay()) {
    writer_.header(opl, startTimeOfDay_);
}

double RecordingBackend::now() {
    const double reading = inner().now();
    // Before current_ changes: the reading is written relative to the time before it.
    writer_.reading(reading, current_);
    current_ = reading;
    return reading;
}

double RecordingBackend::nowForTrace() {
    const double reading = inner().nowForTrace();
    // Trace readings leave current_ alone, and none may be written after the 'end' line.
    if (!finished_) writer_.traceReading(reading, current_);
    return reading;
}

bool RecordingBackend::push(Key key) {
    if (!inInputCall_) {
        if (heldKeys_.size() >= KeyQueue::capacity) return false;
        heldKeys_.push_back(std::move(key));
        return true;
    }
    // Only a key that the buffer took is recorded.
    if (!keys().push(key)) return false;
    writer_.key(inputCalls_, key);
    return true;
}

template <typename Call>
void RecordingBackend::inputCall(Call call) {
    ++inputCalls_;
    writer_.inputCall();
    // Set before the held keys are pushed, or push() would just hold them again.
    inInputCall_ = true;
    try {
        std::deque<Key> held = std::move(heldKeys_);
        heldKeys_.clear();
        for (Key& key : held) push(std::move(key));
        call();
    } catch (...) {
        inInputCall_ = false;
        writer_.stop(inputCalls_);
        throw;
    }
    inInputCall_ = false;
}

void RecordingBackend::waitUntil(double deadline) {
    inputCall([&] { inner().waitUntil(deadline); });
    // Never backwards: a deadline already past leaves the time as it is.
    current_ = std::max(current_, deadline);
}

void RecordingBackend::keyboardRead(bool waitingForPress) {
    inputCall([&] { inner().keyboardRead(waitingForPress); });
}

void RecordingBackend::finish(int status) {
    if (!finished_) writer_.end(status);
    finished_ = true;
}

void RecordingBackend::fileOpened(const std::string& name) {
    writer_.file(name, fingerprintOf(name));
    inner().fileOpened(name);
}

}  // namespace froze
