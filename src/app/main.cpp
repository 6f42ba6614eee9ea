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
#include "app/output_files.h"
#include "base/program.h"
#include "flow/dispatcher.h"
#include "platform/headless/headless_backend.h"
#include "platform/key_script.h"
#include "platform/machine.h"
#include "platform/screen_reader.h"
#include "platform/scripted_backend.h"
#include "platform/stop_signals.h"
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

bool writeOut(const std::string& text) {
    const bool written = std::fwrite(text.data(), 1, text.size(), stdout) == text.size();
    return std::fflush(stdout) == 0 && written;
}

// Everything the command line asks for, checked and opened before the game starts.
struct Setup {
    CommandLine line;
    std::optional<KeyScript> script;
    std::filesystem::path startDirectory;
    OutputFile trace;
    OutputFile wav;
};

std::string fromStartDirectory(const Setup& setup, const std::string& path) {
    return (setup.startDirectory / path).string();
}

// A failure after the run has ended becomes the run's status, unless it already has a worse one.
void failAfterTheEnd(ProgramEnd& end, const std::string& message) {
    complain(message);
    if (end.status == 0) end = ProgramEnd{statusFailure, message, true};
}

// The final screen goes to standard output, unless standard output has already failed (and
// that failure was told).
void writeFinalScreen(ProgramEnd& end, const std::string& text) {
    if (std::ferror(stdout)) return;
    if (!writeOut(text))
        failAfterTheEnd(end, std::string("cannot write the screen to standard output: ") + std::strerror(errno));
}

// The trace is emptied only now that the run starts.
bool startTrace(Setup& setup) {
    std::string error;
    if (setup.trace.start(error)) return true;
    complain("cannot write the trace file '" + setup.trace.path() + "': " + error);
    return false;
}

// The trace's last line says how the program ended; a trace that could not be written is a
// failure of its own, told on standard error since the trace cannot say it.
int finishRun(Machine& machine, Setup& setup, ProgramEnd end) {
    std::string args = std::to_string(end.status);
    if (!end.message.empty()) args += " " + end.message;
    machine.traceEvent("end", args);
    if (!setup.trace.finish()) {
        complain("cannot write the trace file '" + setup.trace.path() + "'");
        if (end.status == 0) end.status = statusFailure;
    }
    if (const int signal = stopSignal()) endBySignal(signal);
    return end.status;
}

int runHeadless(Setup& setup) {
    HeadlessBackend::Options options;
    if (setup.line.clock) options.startTimeOfDay = *setup.line.clock;
    options.wavPath = setup.line.wavPath;
    options.opl = setup.line.opl;
    KeyScript script = setup.script ? std::move(*setup.script) : KeyScript::fromText("");
    if (!startTrace(setup)) return statusFailure;
    setup.wav.closeForLater();
    HeadlessBackend headless(options, KeyScriptPlayer(std::move(script), stdout, setup.startDirectory));
    StopSignalBackend backend(headless);
    Machine machine(backend, Trace(setup.trace.stream()));
    Program program(machine);

    ProgramEnd end = runToEnd(program);
    if (end.reportOnStandardError) complain(end.message);
    // The recording and the final screen come first, so that the trace's end line gives the
    // status we exit with.
    if (!headless.finishRecording()) failAfterTheEnd(end, "cannot write the WAV file '" + *setup.line.wavPath + "'");
    if (end.status != statusBadCommandLine && !stopSignal()) {
        const double time = machine.traceTime();
        writeFinalScreen(end, textDump(machine.screen(), time) + attributeDump(machine.screen(), time));
    }
    return finishRun(machine, setup, end);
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
        setup.trace.abandon();
        complain("there is no display to open a window on (" + error + "); use --headless to run without one");
        return statusFailure;
    }
    if (!startTrace(setup)) return statusFailure;
    std::optional<ScriptedBackend> scripted;
    if (setup.script)
        scripted.emplace(*window, KeyScriptPlayer(std::move(*setup.script), stdout, setup.startDirectory));
    StopSignalBackend backend(scripted ? static_cast<Backend&>(*scripted) : *window);
    Machine machine(backend, Trace(setup.trace.stream()));
    Program program(machine);

    ProgramEnd end = runToEnd(program);
    if (!end.message.empty() && end.status != 0) complain(end.message);
    const bool holdScreen = end.status != statusBadCommandLine && !stopSignal();
    if (holdScreen) writeFinalScreen(end, finalTextScreen(machine.screen()));
    const int status = finishRun(machine, setup, end);
    if (holdScreen) {
        // Everything is written: from here a stop signal may end the process at once.
        releaseStopSignals();
        if (const int signal = stopSignal()) endBySignal(signal);
        window->holdFinalScreen();
    }
    return status;
}
#endif

// Opens the files the command line names for writing; when one cannot be opened, none of them
// is left created.
std::optional<int> openOutputFiles(Setup& setup) {
    struct Output {
        OutputFile& file;
        const std::optional<std::string>& path;
        const char* what;
    };
    const Output outputs[] = {{setup.trace, setup.line.tracePath, "trace"}, {setup.wav, setup.line.wavPath, "WAV"}};
    for (const Output& output : outputs) {
        std::string error;
        if (!output.path || output.file.open(*output.path, error)) continue;
        for (const Output& opened : outputs) opened.file.abandon();
        complain("cannot write the " + std::string(output.what) + " file '" + *output.path + "': " + error);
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

    if (setup.line.dataDirectory) {
        std::filesystem::current_path(*setup.line.dataDirectory, error);
        if (error) {
            complain("cannot change to the data directory '" + *setup.line.dataDirectory + "': " + error.message());
            return statusBadCommandLine;
        }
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
        const std::vector<std::string_view> arguments(argv + 1, argv + argc);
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
