#pragma once
#include <cstdio>

#include "machine/forwarding_backend.h"
#include "session/session_record.h"

namespace froze {

// Feeds a recorded session back in place of the clock and the keyboard of the backend that runs.
// That backend still waits, presents and sounds: a window plays the session at its recorded
// speed, a virtual clock runs it as fast as it can. Keys typed meanwhile are dropped; closing the
// window still ends the program. When the program asks for more than the record holds, or
// reaches the point where the backend ended the recorded session, it ends with status 0; so it
// does, with a warning, after a day of program time in which the record gave it neither a key
// nor a clock reading that moved: a program that waits for a key that far away (or the record's
// stop) has left any recorded path, and a few bytes of record must not keep it going for ages.
class ReplayingBackend : public ForwardingBackend {
public:
    static constexpr double longestSilentRecordSeconds = 24 * 3600.0;

    // Warnings (a file that differs from the recorded one) go to `warnings`.
    ReplayingBackend(Backend& inner, SessionRecord record, std::FILE* warnings);

    double now() override;
    double startTimeOfDay() override { return record_.startTimeOfDay; }
    double nowForTrace() override;
    void waitUntil(double deadline) override;
    void keyboardRead(bool waitingForPress) override;
    void fileOpened(const std::string& name) override;
    // Keys typed at the backend that runs are not the record's: dropped.
    bool push(Key) override { return false; }

    // The program has ended: trace readings no longer follow the record.
    void finish() { finished_ = true; }

private:
    // Counts a keyboard read or wait; ends the program at the recorded stop, or where the
    // record has nothing more to give.
    void beginInputCall();
    // The recorded keys of the input call, after the backend that runs has had it.
    void deliverKeys();
    void warn(const std::string& message);

    SessionRecord record_;
    std::FILE* warnings_;
    double current_ = 0.0;   // the later of the latest reading and the latest wait's deadline
    double lastNews_ = 0.0;  // program time when the record last gave a key or moved the clock
    bool warnedOfFullBuffer_ = false;
    std::uint64_t inputCalls_ = 0;
    std::uint64_t callsSinceReading_ = 0;
    bool finished_ = false;
};

}  // namespace froze
