/*
 * Sits between the program and the running backend and writes clock readings, keys and opened
 * files to the record as they pass. Keyboard reads and waits share one count, inputCalls_, which
 * ties each key to the call that brought it. current_ is the time that readings are recorded
 * against.
 */
#include "session/recording_backend.h"

#include <algorithm>

namespace froze {

RecordingBackend::RecordingBackend(Backend& inner, SessionRecordWriter& writer, OplCore opl)
    : ForwardingBackend(inner), writer_(writer), startTimeOfDay_(inner.startTimeOfDay()) {
    writer_.header(opl, startTimeOfDay_);
}

void RecordingBackend::attach(const Screen& screen, KeyQueue& keys) {
    keys_ = &keys;
    inner().attach(screen, keys);
}

double RecordingBackend::now() {
    const double reading = inner().now();
    // Must come before current_ changes: the writer may store the reading as its distance from the
    // previous time.
    writer_.reading(reading, current_);
    current_ = reading;
    return reading;
}

double RecordingBackend::nowForTrace() {
    const double reading = inner().nowForTrace();
    // Leaves current_ alone, so tracing does not shift the base of the program's own readings.
    if (!finished_) writer_.traceReading(reading, current_);
    return reading;
}

template <typename Call>
void RecordingBackend::inputCall(Call call) {
    ++inputCalls_;
    writer_.inputCall();
    const std::uint64_t pressesBefore = keys_->pressCount();
    try {
        call();
    } catch (...) {
        writer_.stop(inputCalls_);
        throw;
    }
    // New keys join the back of the queue, and nothing takes keys from it meanwhile.
    const std::deque<Key>& queued = keys_->queued();
    // If the press count goes from 5 to 7 and the queue now holds 3 keys, the last 2 are recorded.
    const std::size_t arrived = std::min(queued.size(), static_cast<std::size_t>(keys_->pressCount() - pressesBefore));
    for (std::size_t i = queued.size() - arrived; i < queued.size(); ++i) writer_.key(inputCalls_, queued[i]);
}

void RecordingBackend::waitUntil(double deadline) {
    inputCall([&] { inner().waitUntil(deadline); });
    // The next reading is recorded relative to the deadline, never to an earlier time.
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
