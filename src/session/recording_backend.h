#pragma once
#include <deque>

#include "machine/forwarding_backend.h"
#include "session/session_record.h"

namespace froze {

// Passes every call on to the backend that runs and writes down what the program took from it:
// clock readings, keys with the input call (keyboard read or wait) that delivered them, the files
// it opened, and the input call at which the backend ended the program. A key typed between input
// calls (the page's, while a file arrives) is held and delivered in the next one, where its
// replay delivers it too.
class RecordingBackend : public ForwardingBackend {
public:
    // Writes the record's first lines at once.
    RecordingBackend(Backend& inner, SessionRecordWriter& writer, OplCore opl);

    double now() override;
    double startTimeOfDay() override { return startTimeOfDay_; }
    double nowForTrace() override;
    void waitUntil(double deadline) override;
    void keyboardRead(bool waitingForPress) override;
    void fileOpened(const std::string& name) override;
    bool push(Key key) override;

    // The program has ended with `status`: writes the last line; what follows is not recorded.
    void finish(int status);

private:
    // Runs a keyboard read or wait on the inner backend, during which the keys that arrive are
    // recorded; when the backend ends the program there, records the call it ended at.
    template <typename Call>
    void inputCall(Call call);

    SessionRecordWriter& writer_;
    double startTimeOfDay_;
    std::deque<Key> heldKeys_;  // typed between input calls
    bool inInputCall_ = false;
    double current_ = 0.0;  // the later of the latest reading and the latest wait's deadline
    std::uint64_t inputCalls_ = 0;
    bool finished_ = false;
};

}  // namespace froze
