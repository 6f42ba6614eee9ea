#include "app/session_runner.h"

#include <cerrno>
#include <cstring>
#include <memory>

#include "app/complaint.h"
#include "common/escaped_text.h"
#include "game/flow/dispatcher.h"
#include "game/state/program.h"
#include "host/stop_signals.h"
#include "machine/machine.h"
#include "session/recording_backend.h"
#include "session/replaying_backend.h"
#include "session/stop_signal_backend.h"

namespace froze {

namespace {

// A failure after the run has ended becomes the run's status, unless it already has a worse one.
void failAfterTheEnd(ProgramEnd& end, const std::string& message) {
    complain(message);
    if (end.status == 0) end = ProgramEnd{statusFailure, message};
}

// The system's words for why a file could not be written: the error noted when a line failed,
// or the one that closing it has just left.
std::string reasonOf(int noted) { return std::strerror(noted ? noted : errno); }

// The recorder or the replayer that the run asks for, around the backend that runs.
class Session {
public:
    Session(Backend& running, SessionOutputs& outputs, std::optional<SessionRecord> replay, OplCore opl)
        : running_(running), record_(outputs.record) {
        if (replay) {
            replaying_ = std::make_unique<ReplayingBackend>(running, std::move(*replay), stderr);
        } else if (record_.stream()) {
            writer_ = std::make_unique<SessionRecordWriter>(record_.stream());
            recording_ = std::make_unique<RecordingBackend>(running, *writer_, opl);
        }
    }

    Backend& backend() {
        if (replaying_) return *replaying_;
        if (recording_) return *recording_;
        return running_;
    }

    // Before the trace's end line: a record that could not be written so far fails the run.
    void checkRecord(ProgramEnd& end) {
        if (writer_ && !writer_->ok()) failRecord(end);
    }

    // After the trace's end line: the record's last line. True when the whole record is written.
    bool finish(ProgramEnd& end) {
        if (replaying_) replaying_->finish();
        if (!recording_) return false;
        recording_->finish(end.status);
        if (!record_.finishWholeLines() || !writer_->ok()) failRecord(end);
        return !failed_;
    }

private:
    // Said once, however many of its lines were lost.
    void failRecord(ProgramEnd& end) {
        if (!failed_)
            failAfterTheEnd(end, "cannot write the record " + quote(record_.path(), quotedPath) + ": " +
                                     reasonOf(writer_->failure()));
        failed_ = true;
    }

    Backend& running_;
    OutputFile& record_;
    std::unique_ptr<SessionRecordWriter> writer_;
    std::unique_ptr<RecordingBackend> recording_;
    std::unique_ptr<ReplayingBackend> replaying_;
    bool failed_ = false;
};

// The final screen goes to standard output, unless standard output has already failed (and
// that failure was told).
void writeFinalScreen(ProgramEnd& end, const std::string& text) {
    if (text.empty() || std::ferror(stdout)) return;
    const bool written = std::fwrite(text.data(), 1, text.size(), stdout) == text.size();
    if (std::fflush(stdout) != 0 || !written)
        failAfterTheEnd(end, std::string("cannot write the screen to standard output: ") + std::strerror(errno));
}

// A stop signal that came after the game had ended (while the sound's last stretch was
// rendered, say) ends the run as if it had come during the game: the process ends by it.
void endByLateSignal(ProgramEnd& end) {
    const int signal = stopSignal();
    if (signal == 0 || end.status == stopSignalEnd(signal).status) return;
    end = stopSignalEnd(signal);
    complain(end.message);
}

}  // namespace

SessionResult runSession(Backend& running, SessionOutputs& outputs, std::optional<SessionRecord> replay, OplCore opl,
                         const SessionEnding& ending) {
    if (ending.traceByLines && outputs.trace.stream()) std::setvbuf(outputs.trace.stream(), nullptr, _IOLBF, 0);
    Session session(running, outputs, std::move(replay), opl);
    StopSignalBackend backend(session.backend());
    Machine machine(backend, Trace(outputs.trace.stream()));
    Program program(machine);

    ProgramEnd end = runToEnd(program);
    // Every mode says a failure on standard error too: the screen that shows it goes with the
    // window or the page, and headless its dump may go to a file or nowhere.
    if (end.status != 0 && !end.message.empty()) complain(end.message);
    if (ending.finishSound) {
        if (const std::optional<std::string> failure = ending.finishSound()) failAfterTheEnd(end, *failure);
    }
    session.checkRecord(end);
    // The end line's time is read before the final screen's, as a recorded session read them.
    std::optional<double> endTime;
    if (machine.tracing()) endTime = machine.traceTime();
    if (ending.finalScreen && end.status != statusBadCommandLine && !stopSignal())
        writeFinalScreen(end, ending.finalScreen(machine));

    // The trace's last line says how the program ended; a trace that could not be written is a
    // failure of its own, told on standard error since the trace cannot say it.
    endByLateSignal(end);
    std::string args = std::to_string(end.status);
    if (!end.message.empty()) args += " " + end.message;
    if (endTime) machine.traceEventAt(*endTime, "end", args);
    if (!outputs.trace.finishWholeLines()) {
        complain("cannot write the trace file " + quote(outputs.trace.path(), quotedPath) + ": " +
                 reasonOf(machine.trace().failure()));
        if (end.status == 0) end.status = statusFailure;
    }
    SessionResult result;
    result.recordWritten = session.finish(end);
    result.status = end.status;
    if (const int signal = stopSignal()) {
        if (ending.beforeEndingBySignal) ending.beforeEndingBySignal();
        endBySignal(signal);
    }
    if (ending.afterwards) ending.afterwards(result);
    return result;
}

}  // namespace froze
