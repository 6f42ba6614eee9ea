#pragma once
#include "machine/forwarding_backend.h"
#include "session/session_record.h"

namespace froze {

// Passes every call on to the backend that runs and writes down what the program took from it:
// clock readings, keys with the input call (keyboard read or wait) that delivered them, the files
// it opened, and the input call at which the backend ended the program.
class RecordingBackend : public ForwardingBackend {
public:
    // Writes the record's first lines at once.
    RecordingBackend(Backend& inner, SessionRecordWriter& writer, OplCore opl);

    void attach(const Screen& screen, KeyQueue& keys) override;
    double now() override;
    double startTimeOfDay() override { return startTimeOfDay_; }
    double nowForTrace() override;
    void waitUntil(double deadline) override;
    void keyboardRead(bool waitingForPress) override;
    void fileOpened(const std::string& name) override;

    // The program has ended with `status`: writes the last line; what follows is not recorded.
    void finish(int status);

private:
    // Runs a keyboard read or wait on the inner backend and records the keys that arrived
    // during it, or, when the backend ends the program there, the call it ended at.
    template <typename Call>
    void inputCall(Call call);

    SessionRecordWriter& writer_;
    double startTimeOfDay_;
    KeyQueue* keys_ = nullptr;
    double current_ = 0.0;  // the later of the latest reading and the latest wait's deadline
    std::uint64_t inputCalls_ = 0;
    bool finished_ = false;
};

}  // namespace froze
