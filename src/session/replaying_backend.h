#pragma once
#include <cstdio>

#include "machine/forwarding_backend.h"
#include "session/session_record.h"

namespace froze {

// Feeds a recorded session back in place of the clock and the keyboard of the backend that runs.
// That backend still waits, presents and sounds: a window plays the session at its recorded
// speed, a virtual clock runs it as fast as it can. Keys typed meanwhile are dropped; closing the
// window still ends the program. When the program asks for more than the record holds, or
// reaches the point where the backend ended the recorded session, it ends with status 0.
class ReplayingBackend : public ForwardingBackend {
public:
    // Warnings (a file that differs from the recorded one) go to `warnings`.
    ReplayingBackend(Backend& inner, SessionRecord record, std::FILE* warnings);

    void attach(const Screen& screen, KeyQueue& keys) override;
    double now() override;
    double startTimeOfDay() override { return record_.startTimeOfDay; }
    double nowForTrace() override;
    void waitUntil(double deadline) override;
    void keyboardRead(bool waitingForPress) override;
    void fileOpened(const std::string& name) override;

    // The program has ended: trace readings no longer follow the record.
    void finish() { finished_ = true; }

private:
    // Counts a keyboard read or wait; ends the program at the recorded stop, or where the
    // record has nothing more to give.
    void beginInputCall();
    // The keys that arrived during the input call, after the backend that runs has had it.
    void deliverKeys();
    void warn(const std::string& message);

    SessionRecord record_;
    std::FILE* warnings_;
    KeyQueue* keys_ = nullptr;
    KeyQueue ignoredKeys_;  // where the backend that runs puts the keys typed during the replay
    double current_ = 0.0;  // the later of the latest reading and the latest wait's deadline
    std::uint64_t inputCalls_ = 0;
    std::uint64_t callsSinceReading_ = 0;
    bool finished_ = false;
};

}  // namespace froze
