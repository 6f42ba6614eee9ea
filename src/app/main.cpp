#include <cstdio>
#include <exception>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/command_line.h"
#include "app/game_folder.h"
#include "platform/scripted_backend.h"
#include "flow/dispatcher.h"
#include "base/program.h"
#include "platform/headless/headless_backend.h"
#include "platform/key_script.h"
#include "platform/machine.h"
#include "platform/recording_backend.h"
#include "platform/replaying_backend.h"
#include "platform/screen_reader.h"
#include "platform/session_record.h"
#ifdef FROZE_WINDOWED
#include "platform/sdl/sdl_backend.h"
#endif

namespace froze {

namespace {

constexpr int statusFailure = 1;
constexpr int statusBadCommandLine = 2;

void complain(std::string_view message) {
    std::fprintf(stderr, "froze: %.*s\n", static_cast<int>(message.size()), message.data());
}

void writeOut(const std::string& text) {
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
}

// Closes a file written during the run however the run ends.
struct OutputFile {
    std::FILE* file = nullptr;
    OutputFile() = default;
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;
    ~OutputFile() {
        if (file) std::fclose(file);
    }
};

// Everything the command line asks for, checked and opened before the game starts.
struct Setup {
    CommandLine line;
    std::optional<KeyScript> script;
    std::optional<SessionRecord> replay;
    std::filesystem::path startDirectory;
    OutputFile trace;
    OutputFile record;
};

KeyScriptPlayer::Role scriptRole(const Setup& setup) {
    return setup.replay ? KeyScriptPlayer::Role::Watches : KeyScriptPlayer::Role::TypesKeys;
}

// The recorder or the replayer that the command line asks for, around the backend that runs.
class Session {
public:
    Session(Setup& setup, Backend& running) : running_(running) {
        if (setup.replay) {
            replaying_.emplace(running, std::move(*setup.replay), stderr);
        } else if (setup.record.file) {
            writer_.emplace(setup.record.file);
            recording_.emplace(running, *writer_, setup.line.opl);
        }
        recordPath_ = setup.line.recordPath.value_or("");
    }

    Backend& backend() {
        if (replaying_) return *replaying_;
        if (recording_) return *recording_;
        return running_;
    }

    // What to say when the record could not be written so far.
    std::optional<std::string> recordProblem() const {
        if (!writer_ || writer_->ok()) return std::nullopt;
        return "cannot write the record '" + recordPath_ + "'";
    }

    // After the trace's end line: the record's last line. Returns the status to end with.
    int finish(const ProgramEnd& end) {
        if (replaying_) replaying_->finish();
        if (!recording_) return end.status;
        const bool wasOk = writer_->ok();
        recording_->finish(end.status);
        if (wasOk && !writer_->ok()) {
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
    return (setup.startDirectory / path).string();
}

// Runs the screens until the program ends. A key script read from standard input may turn out
// to be bad only now; that is a bad command line too.
ProgramEnd runToEnd(Machine& machine, Program& program) {
    try {
        runProgram(program);
    } catch (const ProgramEnd& end) {
        return end;
    } catch (const RuntimeError& error) {
        return machine.reportRuntimeError(error);
    } catch (const KeyScriptError& error) {
        return ProgramEnd{statusBadCommandLine, error.what()};
    }
}

void traceEnd(Machine& machine, const ProgramEnd& end, std::FILE* traceFile) {
    std::string args = std::to_string(end.status);
    if (!end.message.empty()) args += " " + end.message;
    machine.traceEvent("end", args);
    if (traceFile) std::fflush(traceFile);
}

int runHeadless(Setup& setup) {
    HeadlessBackend::Options options;
    if (setup.line.clock) options.startTimeOfDay = *setup.line.clock;
    if (setup.replay) options.startTimeOfDay = setup.replay->startTimeOfDay;
    options.wavPath = setup.line.wavPath;
    options.opl = setup.line.opl;
    KeyScript script = setup.script ? std::move(*setup.script) : KeyScript::fromText("");
    HeadlessBackend headless(options,
                             KeyScriptPlayer(std::move(script), stdout, setup.startDirectory, scriptRole(setup)));
    Session session(setup, headless);
    Machine machine(session.backend(), Trace(setup.trace.file));
    Program program(machine);

    ProgramEnd end = runToEnd(machine, program);
    // The WAV file is finished first, so that the trace's end line gives the status we exit with.
    if (!headless.finishRecording()) {
        const std::string message = "cannot write the WAV file '" + *setup.line.wavPath + "'";
        complain(message);
        if (end.status == 0) end = ProgramEnd{statusFailure, message};
    }
    if (const std::optional<std::string> problem = session.recordProblem()) {
        complain(*problem);
        if (end.status == 0) end = ProgramEnd{statusFailure, *problem};
    }
    traceEnd(machine, end, setup.trace.file);
    end.status = session.finish(end);
    if (end.status == statusBadCommandLine) {
        complain(end.message);
        return end.status;
    }
    const double time = machine.traceTime();
    writeOut(textDump(machine.screen(), time) + attributeDump(machine.screen(), time));
    return end.status;
}

#ifdef FROZE_WINDOWED
// The exit notice is a text screen; printing it keeps it in the terminal after the window closes.
void printFinalTextScreen(const Screen& screen) {
    if (screen.mode() != 0) return;
    std::vector<std::string> rows = readTextRows(screen);
    for (std::string& row : rows) row.erase(row.find_last_not_of(' ') + 1);
    while (!rows.empty() && rows.back().empty()) rows.pop_back();
    std::string text;
    for (const std::string& row : rows) text += row + "\n";
    writeOut(text);
}

int runWindowed(Setup& setup) {
    std::string error;
    std::unique_ptr<SdlBackend> window = SdlBackend::open(setup.line.opl, error);
    if (!window) {
        complain("there is no display to open a window on (" + error + "); use --headless to run without one");
        return statusFailure;
    }
    // The game's folder may be the installed, read-only one: screenshots go where the player started.
    window->saveScreenshotsIn(setup.startDirectory);
    std::optional<ScriptedBackend> scripted;
    if (setup.script)
        scripted.emplace(*window,
                         KeyScriptPlayer(std::move(*setup.script), stdout, setup.startDirectory, scriptRole(setup)));
    Session session(setup, scripted ? static_cast<Backend&>(*scripted) : *window);
    Machine machine(session.backend(), Trace(setup.trace.file));
    Program program(machine);

    ProgramEnd end = runToEnd(machine, program);
    // Said below with the other failure messages when it is what ends the run.
    if (const std::optional<std::string> problem = session.recordProblem()) {
        if (end.status == 0)
            end = ProgramEnd{statusFailure, *problem};
        else
            complain(*problem);
    }
    traceEnd(machine, end, setup.trace.file);
    end.status = session.finish(end);
    if (!end.message.empty() && end.status != 0) complain(end.message);
    if (end.status == statusBadCommandLine) return end.status;
    printFinalTextScreen(machine.screen());
    window->holdFinalScreen();
    return end.status;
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

// Checks and opens what the command line names. Paths are taken from where froze starts, so
// they are resolved before --data changes the working directory. Returns a status to end with.
std::optional<int> prepare(Setup& setup) {
    std::error_code ignored;
    setup.startDirectory = std::filesystem::current_path(ignored);
    try {
        if (setup.line.keys) setup.script = KeyScript::fromArgument(*setup.line.keys);
    } catch (const KeyScriptError& error) {
        complain(error.what());
        return statusBadCommandLine;
    }
    if (setup.line.tracePath) setup.line.tracePath = fromStartDirectory(setup, *setup.line.tracePath);
    if (setup.line.wavPath) setup.line.wavPath = fromStartDirectory(setup, *setup.line.wavPath);
    if (setup.line.recordPath) setup.line.recordPath = fromStartDirectory(setup, *setup.line.recordPath);
    if (setup.line.replayPath) {
        try {
            setup.replay = loadSessionRecord(fromStartDirectory(setup, *setup.line.replayPath));
        } catch (const RecordError& error) {
            complain(error.what());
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
        std::error_code error;
        std::filesystem::current_path(*setup.line.dataDirectory, error);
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
    if (setup.line.tracePath) {
        setup.trace.file = std::fopen(setup.line.tracePath->c_str(), "w");
        if (!setup.trace.file) {
            complain("cannot write the trace file '" + *setup.line.tracePath + "'");
            return statusBadCommandLine;
        }
    }
    if (setup.line.recordPath) {
        setup.record.file = std::fopen(setup.line.recordPath->c_str(), "w");
        if (!setup.record.file) {
            complain("cannot write the record '" + *setup.line.recordPath + "'");
            return statusBadCommandLine;
        }
    }
    if (setup.line.wavPath) {
        // The recording is written at the end; find out now that it can be.
        std::FILE* probe = std::fopen(setup.line.wavPath->c_str(), "wb");
        if (!probe) {
            complain("cannot write the WAV file '" + *setup.line.wavPath + "'");
            return statusBadCommandLine;
        }
        std::fclose(probe);
    }
    return std::nullopt;
}

int run(int argc, char** argv) {
    Setup setup;
    try {
        const std::vector<std::string_view> arguments(argv + 1, argv + argc);
        setup.line = parseCommandLine(arguments);
    } catch (const CommandLineError& error) {
        complain(error.what());
        return statusBadCommandLine;
    }
    if (setup.line.help) {
        writeOut(helpText());
        return 0;
    }
    if (setup.line.version) {
        writeOut(std::string(versionText) + "\n");
        return 0;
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
    try {
        return froze::run(argc, argv);
    } catch (const std::exception& error) {
        froze::complain(error.what());
        return 1;
    }
}
