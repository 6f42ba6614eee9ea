#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/command_line.h"
#include "app/game_folder.h"
#include "backends/headless/headless_backend.h"
#include "common/utf8_path.h"
#include "game/flow/dispatcher.h"
#include "game/state/program.h"
#include "host/executable_path.h"
#include "host/output_file.h"
#include "host/program_arguments.h"
#include "host/standard_streams.h"
#include "host/stop_signals.h"
#include "inspect/screen_reader.h"
#include "machine/machine.h"
#include "session/key_script.h"
#include "session/recording_backend.h"
#include "session/replaying_backend.h"
#include "session/scripted_backend.h"
#include "session/session_record.h"
#include "session/stop_signal_backend.h"
#ifdef FROZE_WINDOWED
#include "backends/window/sdl_backend.h"
#endif

namespace froze {

namespace {

constexpr int statusFailure = 1;
constexpr int statusBadCommandLine = 2;

void complain(std::string_view message) {
    std::fprintf(stderr, "froze: %.*s\n", static_cast<int>(message.size()), message.data());
}

bool writeOut(const std::string& text) {
    const bool written = std::fwrite(text.data(), 1, text.size(), stdout) == text.size();
    return std::fflush(stdout) == 0 && written;
}

// Everything the command line asks for, checked and opened before the game starts.
struct Setup {
    CommandLine line;
    std::optional<KeyScript> script;
    std::optional<SessionRecord> replay;
    std::filesystem::path startDirectory;
    OutputFile trace;
    OutputFile record;
    OutputFile wav;
};

KeyScriptPlayer::Role scriptRole(const Setup& setup) {
    return setup.replay ? KeyScriptPlayer::Role::Watches : KeyScriptPlayer::Role::TypesKeys;
}

// A failure after the run has ended becomes the run's status, unless it already has a worse one.
void failAfterTheEnd(ProgramEnd& end, const std::string& message) {
    complain(message);
    if (end.status == 0) end = ProgramEnd{statusFailure, message, true};
}

// The recorder or the replayer that the command line asks for, around the backend that runs.
class Session {
public:
    Session(Setup& setup, Backend& running) : running_(running) {
        if (setup.replay) {
            replaying_.emplace(running, std::move(*setup.replay), stderr);
        } else if (setup.record.stream()) {
            writer_.emplace(setup.record.stream());
            recording_.emplace(running, *writer_, setup.line.opl);
        }
        recordPath_ = setup.line.recordPath.value_or("");
    }

    Backend& backend() {
        if (replaying_) return *replaying_;
        if (recording_) return *recording_;
        return running_;
    }

    // Before the trace's end line: a record that could not be written so far fails the run.
    void checkRecord(ProgramEnd& end) const {
        if (writer_ && !writer_->ok()) failAfterTheEnd(end, "cannot write the record '" + recordPath_ + "'");
    }

    // After the trace's end line: the record's last line. Returns the status to end with.
    int finish(const ProgramEnd& end, OutputFile& record) {
        if (replaying_) replaying_->finish();
        if (!recording_) return end.status;
        const bool wasOk = writer_->ok();
        recording_->finish(end.status);
        if (!record.finish() || (wasOk && !writer_->ok())) {
            complain("cannot write the record '" + recordPath_ + "'");
            if (end.status == 0) return statusFailure;
        }
        return end.status;
    }

private:
    Backend& running_;
    std::optional<SessionRecordWriter> writer_;
    std::optional<RecordingBackend> recording_;
    std::optional<ReplayingBackend> replaying_;
    std::string recordPath_;
};

std::string fromStartDirectory(const Setup& setup, const std::string& path) {
    return (setup.startDirectory / pathFromUtf8(path)).string();
}

// The final screen goes to standard output, unless standard output has already failed (and
// that failure was told).
void writeFinalScreen(ProgramEnd& end, const std::string& text) {
    if (std::ferror(stdout)) return;
    if (!writeOut(text))
        failAfterTheEnd(end, std::string("cannot write the screen to standard output: ") + std::strerror(errno));
}

// The files written during the run are emptied only now that it starts.
bool startOutputs(Setup& setup) {
    for (OutputFile* file : {&setup.trace, &setup.record}) {
        std::string error;
        if (file->start(error)) continue;
        complain("cannot write '" + file->path() + "': " + error);
        return false;
    }
    setup.wav.closeForLater();
    return true;
}

// The trace's last line says how the program ended, stamped `endTime` when that was read
// earlier; a trace that could not be written is a failure of its own, told on standard error
// since the trace cannot say it. Then the record's last line, and a stop signal ends the process
// by that signal.
int finishRun(Machine& machine, Setup& setup, Session& session, ProgramEnd end,
              std::optional<double> endTime = std::nullopt) {
    std::string args = std::to_string(end.status);
    if (!end.message.empty()) args += " " + end.message;
    if (endTime) {
        machine.traceEventAt(*endTime, "end", args);
    } else {
        machine.traceEvent("end", args);
    }
    if (!setup.trace.finish()) {
        complain("cannot write the trace file '" + setup.trace.path() + "'");
        if (end.status == 0) end.status = statusFailure;
    }
    end.status = session.finish(end, setup.record);
    if (const int signal = stopSignal()) endBySignal(signal);
    return end.status;
}

int runHeadless(Setup& setup) {
    HeadlessBackend::Options options;
    if (setup.line.clock) options.startTimeOfDay = *setup.line.clock;
    if (setup.replay) options.startTimeOfDay = setup.replay->startTimeOfDay;
    options.wavPath = setup.line.wavPath;
    options.opl = setup.line.opl;
    KeyScript script = setup.script ? std::move(*setup.script) : KeyScript::fromText("");
    if (!startOutputs(setup)) return statusFailure;
    HeadlessBackend headless(options,
                             KeyScriptPlayer(std::move(script), stdout, setup.startDirectory, scriptRole(setup)));
    Session session(setup, headless);
    StopSignalBackend backend(session.backend());
    Machine machine(backend, Trace(setup.trace.stream()));
    Program program(machine);

    ProgramEnd end = runToEnd(program);
    if (end.reportOnStandardError) complain(end.message);
    // The WAV file, the record so far and the final screen come first, so that the trace's end
    // line gives the status we exit with.
    if (!headless.finishRecording()) failAfterTheEnd(end, "cannot write the WAV file '" + *setup.line.wavPath + "'");
    session.checkRecord(end);
    // The end line's time is read before the final screen's, as a recorded session read them.
    std::optional<double> endTime;
    if (machine.tracing()) endTime = machine.traceTime();
    if (end.status != statusBadCommandLine && !stopSignal()) {
        const double time = machine.traceTime();
        writeFinalScreen(end, textDump(machine.screen(), time) + attributeDump(machine.screen(), time));
    }
    return finishRun(machine, setup, session, end, endTime);
}

#ifdef FROZE_WINDOWED
// The exit notice is a text screen; printing it keeps it in the terminal after the window closes.
std::string finalTextScreen(const Screen& screen) {
    if (screen.mode() != 0) return {};
    std::vector<std::string> rows = readTextRows(screen);
    for (std::string& row : rows) row.erase(row.find_last_not_of(' ') + 1);
    while (!rows.empty() && rows.back().empty()) rows.pop_back();
    std::string text;
    for (const std::string& row : rows) text += row + "\n";
    return text;
}

int runWindowed(Setup& setup) {
    std::string error;
    std::unique_ptr<SdlBackend> window = SdlBackend::open(setup.line.opl, error);
    if (!window) {
        for (OutputFile* file : {&setup.trace, &setup.record}) file->abandon();
        complain("there is no display to open a window on (" + error + "); use --headless to run without one");
        return statusFailure;
    }
    if (!startOutputs(setup)) return statusFailure;
    // The game's folder may be the installed, read-only one: screenshots go where the player started.
    window->saveScreenshotsIn(setup.startDirectory);
    std::optional<ScriptedBackend> scripted;
    if (setup.script)
        scripted.emplace(*window,
                         KeyScriptPlayer(std::move(*setup.script), stdout, setup.startDirectory, scriptRole(setup)));
    Session session(setup, scripted ? static_cast<Backend&>(*scripted) : *window);
    StopSignalBackend backend(session.backend());
    Machine machine(backend, Trace(setup.trace.stream()));
    Program program(machine);

    ProgramEnd end = runToEnd(program);
    if (!end.message.empty() && end.status != 0) complain(end.message);
    session.checkRecord(end);
    const bool holdScreen = end.status != statusBadCommandLine && !stopSignal();
    if (holdScreen) writeFinalScreen(end, finalTextScreen(machine.screen()));
    const int status = finishRun(machine, setup, session, end);
    if (holdScreen) {
        // Everything is written: from here a stop signal may end the process at once.
        releaseStopSignals();
        if (const int signal = stopSignal()) endBySignal(signal);
        window->holdFinalScreen();
    }
    return status;
}
#endif

// Without --data: the installed game runs in the folder of its files, a build tree where it starts.
std::optional<int> enterDefaultGameFolder() {
    try {
        const std::optional<std::filesystem::path> folder = defaultGameFolder(runningExecutable());
        std::error_code error;
        if (folder) std::filesystem::current_path(*folder, error);
        if (error) {
            complain("cannot change to the game's folder '" + folder->string() + "': " + error.message());
            return statusFailure;
        }
    } catch (const GameFolderError& error) {
        complain(error.what());
        return statusFailure;
    }
    return std::nullopt;
}

// Opens the files the command line names for writing; when one cannot be opened, none of them
// is left created.
std::optional<int> openOutputFiles(Setup& setup) {
    struct Output {
        OutputFile& file;
        const std::optional<std::string>& path;
        const char* what;
    };
    const Output outputs[] = {{setup.trace, setup.line.tracePath, "the trace file"},
                              {setup.record, setup.line.recordPath, "the record"},
                              {setup.wav, setup.line.wavPath, "the WAV file"}};
    for (const Output& output : outputs) {
        std::string error;
        if (!output.path || output.file.open(*output.path, error)) continue;
        for (const Output& opened : outputs) opened.file.abandon();
        complain("cannot write " + std::string(output.what) + " '" + *output.path + "': " + error);
        return statusBadCommandLine;
    }
    return std::nullopt;
}

// Checks and opens what the command line names. Paths are taken from where froze starts, so
// they are resolved before --data changes the working directory. Returns a status to end with.
std::optional<int> prepare(Setup& setup) {
    std::error_code error;
    setup.startDirectory = std::filesystem::current_path(error);
    if (error) {
        // Relative paths would otherwise be taken from wherever --data leads.
        complain("the working folder cannot be found (was it removed?): " + error.message());
        return statusFailure;
    }
    try {
        if (setup.line.keys) setup.script = KeyScript::fromArgument(*setup.line.keys);
    } catch (const KeyScriptError& scriptError) {
        complain(scriptError.what());
        return statusBadCommandLine;
    }
    if (setup.line.tracePath) setup.line.tracePath = fromStartDirectory(setup, *setup.line.tracePath);
    if (setup.line.wavPath) setup.line.wavPath = fromStartDirectory(setup, *setup.line.wavPath);
    if (setup.line.recordPath) setup.line.recordPath = fromStartDirectory(setup, *setup.line.recordPath);
    if (setup.line.replayPath) {
        try {
            setup.replay = loadSessionRecord(fromStartDirectory(setup, *setup.line.replayPath));
        } catch (const RecordError& recordError) {
            complain(recordError.what());
            return statusBadCommandLine;
        }
        const std::optional<std::string> key = setup.script ? setup.script->firstKeyToken() : std::nullopt;
        if (key) {
            complain(keysBesideReplayMessage(*key));
            return statusBadCommandLine;
        }
        if (!setup.line.oplGiven) {
            setup.line.opl = setup.replay->opl;
        } else if (setup.line.opl != setup.replay->opl) {
            complain("warning: the session was recorded with --opl " + std::string(oplName(setup.replay->opl)) +
                     "; it replays with " + std::string(oplName(setup.line.opl)) + ", so its sound differs");
        }
    }

    if (setup.line.dataDirectory) {
        std::filesystem::current_path(pathFromUtf8(*setup.line.dataDirectory), error);
        if (error) {
            complain("cannot change to the data directory '" + *setup.line.dataDirectory + "': " + error.message());
            return statusBadCommandLine;
        }
    } else if (const std::optional<int> status = enterDefaultGameFolder()) {
        return status;
    }
#ifndef FROZE_WINDOWED
    if (!setup.line.headless) {
        complain("the window is not built into this program; use --headless");
        return statusFailure;
    }
#endif
    return openOutputFiles(setup);
}

int run(int argc, char** argv) {
    Setup setup;
    try {
        const std::vector<std::string> given = programArguments(argc, argv);
        const std::vector<std::string_view> arguments(given.begin(), given.end());
        setup.line = parseCommandLine(arguments);
    } catch (const CommandLineError& error) {
        complain(error.what());
        return statusBadCommandLine;
    }
    if (setup.line.help || setup.line.version) {
        if (writeOut(setup.line.help ? helpText() : std::string(versionText) + "\n")) return 0;
        complain(std::string("cannot write to standard output: ") + std::strerror(errno));
        return statusFailure;
    }
    if (const std::optional<int> status = prepare(setup)) return *status;
#ifdef FROZE_WINDOWED
    if (!setup.line.headless) return runWindowed(setup);
#endif
    return runHeadless(setup);
}

}  // namespace

}  // namespace froze

int main(int argc, char** argv) {
    // Before anything else is opened.
    if (!froze::openStandardDescriptors()) return froze::statusFailure;
    froze::catchStopSignals();
    try {
        return froze::run(argc, argv);
    } catch (const std::bad_alloc&) {
        froze::complain("out of memory");
    } catch (const std::exception& error) {
        froze::complain(error.what());
    }
    return froze::statusFailure;
}
