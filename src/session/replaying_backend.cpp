#include "session/replaying_backend.h"

#include <algorithm>

#include "common/escaped_text.h"
#include "machine/program_end.h"

namespace froze {

namespace {

// Reads and waits in a row without a clock reading, with no key and no stop left in the record:
// only a program waiting for a key that never comes does that, so it has left the recorded path.
constexpr std::uint64_t maximumCallsWithoutReading = 10000;

}  // namespace

ReplayingBackend::ReplayingBackend(Backend& inner, SessionRecord record, std::FILE* warnings)
    : ForwardingBackend(inner), record_(std::move(record)), warnings_(warnings) {}

double ReplayingBackend::now() {
    const std::optional<double> reading = record_.readings.next(current_);
    if (!reading) throw ProgramEnd{0, {}};
    if (*reading != current_) lastNews_ = std::max(lastNews_, *reading);
    current_ = *reading;
    callsSinceReading_ = 0;
    // A window keeps to the recorded time; a virtual clock moves on to it.
    inner().waitUntil(current_);
    return current_;
}

double ReplayingBackend::nowForTrace() {
    if (finished_) return current_;
    return record_.traceReadings.next(current_).value_or(current_);
}

void ReplayingBackend::waitUntil(double deadline) {
    beginInputCall();
    inner().waitUntil(deadline);
    deliverKeys();
    current_ = std::max(current_, deadline);
}

void ReplayingBackend::keyboardRead(bool waitingForPress) {
    beginInputCall();
    inner().keyboardRead(waitingForPress);
    deliverKeys();
}

void ReplayingBackend::deliverKeys() {
    for (std::optional<std::uint64_t> call = record_.keys.nextCall(); call && *call <= inputCalls_;
         call = record_.keys.nextCall()) {
        lastNews_ = current_;
        // The recording keyboard's buffer took every recorded key; a record that holds more at
        // once was made elsewhere, and its extra keys are lost as a keyboard would lose them.
        if (!keys().push(record_.keys.take()) && !warnedOfFullBuffer_) {
            warnedOfFullBuffer_ = true;
            warn("the record types more keys at once than the keyboard's buffer holds; the replay may go its own way");
        }
    }
}

void ReplayingBackend::beginInputCall() {
    ++inputCalls_;
    if (current_ - lastNews_ > longestSilentRecordSeconds) {
        warn(
            "the replay has run a day of program time without a key or a clock reading from the record; it ends "
            "here");
        throw ProgramEnd{0, {}};
    }
    if (record_.stop) {
        if (*record_.stop == inputCalls_) throw ProgramEnd{0, {}};
        return;
    }
    if (record_.keys.nextCall()) return;
    // A record without an end (the program was killed) tells nothing after its last reading. With
    // an end, the program ended by itself and will do so again.
    if (!record_.endStatus && record_.readings.usedUp()) throw ProgramEnd{0, {}};
    if (++callsSinceReading_ > maximumCallsWithoutReading) {
        warn("the replay waits for a key that the record does not hold; it ends here");
        throw ProgramEnd{0, {}};
    }
}

void ReplayingBackend::fileOpened(const std::string& name) {
    inner().fileOpened(name);
    const std::optional<FileFingerprint> recorded = record_.files.nextOpening(name);
    if (!recorded) {
        warn("the recorded session did not open " + quote(name, quotedPath) + " here; the replay may go its own way");
        return;
    }
    const FileFingerprint fingerprint = fingerprintOf(name);
    if (fingerprint != *recorded)
        warn(quote(name, quotedPath) + " differs from the file of the recorded session (" +
             std::to_string(fingerprint.size) + " bytes instead of " + std::to_string(recorded->size) +
             ", or other bytes); the replay may go its own way");
}

void ReplayingBackend::warn(const std::string& message) {
    if (warnings_) std::fprintf(warnings_, "froze: warning: %s\n", message.c_str());
}

}  // namespace froze
