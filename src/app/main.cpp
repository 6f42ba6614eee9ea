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
#include "app/complaint.h"
#include "app/game_folder.h"
#include "app/output_clashes.h"
#include "app/player_settings.h"
#include "app/replay_loading.h"
#include "app/session_outputs.h"
#include "app/session_runner.h"
#include "app/wav_output.h"
#include "backends/headless/headless_backend.h"
#include "capture/screen_reader.h"
#include "common/escaped_text.h"
#include "common/utf8_path.h"
#include "host/executable_path.h"
#include "host/file_identity.h"
#include "host/program_arguments.h"
#include "host/screenshot_folder.h"
#include "host/standard_streams.h"
#include "host/stop_signals.h"
#include "host/write_signals.h"
#include "host/system_paths.h"
#include "machine/machine.h"
#include "session/key_script.h"
#include "session/scripted_backend.h"
#include "session/session_record.h"
#include "session/stop_signal_backend.h"
#include "sound/discarding_sound_sink.h"
#include "sound/wav_recorder.h"
#ifdef FROZE_WINDOWED
#include "app/windowed_settings.h"
#include "backends/window/sdl_backend.h"
#endif

namespace froze {

namespace {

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
    std::vector<RunFileSource> runFiles;  // checked at the start, and against each shot when it comes
    SessionOutputs outputs;
    PlayerSettings settings;
};

// Why the program ends before the game starts, and with which status.
struct Refusal {
    int status;
    std::string message;
};

KeyScriptPlayer::Role scriptRole(const Setup& setup) {
    return setup.replay ? KeyScriptPlayer::Role::Watches : KeyScriptPlayer::Role::TypesKeys;
}

// A replay that ends before its watcher's script has saved or printed the screen says so, since
// the run still ends 0.
void tellScreenOutputNotDone(int status, const KeyScriptPlayer& script) {
    if (status != 0) return;
    if (const std::optional<std::string> token = script.screenOutputNotDone())
        complain("warning: the replay ended before the key script's " + quotedToken(*token) +
                 ": that and the rest of the script were not done");
}

std::string fromStartDirectory(const Setup& setup, const std::string& path) {
    return pathFrom(setup.startDirectory, path).string();
}

// The script's player; a shot it takes while the run goes is held to the same rule as the
// shots known at the start.
KeyScriptPlayer scriptPlayer(const Setup& setup, KeyScript script) {
    KeyScriptPlayer player(std::move(script), stdout, setup.startDirectory, scriptRole(setup));
    player.checkShotsWith([&runFiles = setup.runFiles](const std::filesystem::path& path, const std::string& token) {
        return findClashWith({RunFile::Use::Shot, identifyFile(path.string()), quote(token, quotedPath)},
                             identifyRunFiles(runFiles));
    });
    return player;
}

int runHeadless(Setup& setup) {
    if (const std::optional<std::string> failure = setup.outputs.start()) {
        complain(*failure);
        return statusFailure;
    }
    double startTimeOfDay = setup.line.clock.value_or(VirtualClock::noon);
    if (setup.replay) startTimeOfDay = setup.replay->startTimeOfDay;
    std::optional<WavRecorder> wav;
    if (setup.line.wavPath) wav.emplace(setup.outputs.wav.stream(), setup.line.opl, [] { return stopSignal() != 0; });
    DiscardingSoundSink silence;
    KeyScript script = setup.script ? std::move(*setup.script) : KeyScript::fromText("");
    HeadlessBackend headless(startTimeOfDay, scriptPlayer(setup, std::move(script)),
                             wav ? static_cast<SoundSink&>(*wav) : silence);
    std::optional<SoundFollowsTheClock> followed;
    if (wav) followed.emplace(headless, *wav);

    SessionEnding ending;
    if (wav)
        ending.finishSound = [&] { return finishWav(*wav, headless.now(), setup.outputs.wav, *setup.line.wavPath); };
    ending.finalScreen = [](Machine& machine) { return screenDumps(machine.screen(), machine.traceTime()); };
    const bool replaying = setup.replay.has_value();
    ending.afterwards = [&](const SessionResult& result) {
        if (replaying) tellScreenOutputNotDone(result.status, headless.keyScript());
    };
    Backend& running = followed ? static_cast<Backend&>(*followed) : headless;
    return runSession(running, setup.outputs, std::move(setup.replay), setup.line.opl, ending).status;
}

#ifdef FROZE_WINDOWED
// A replay ends where its record does: its last frame stays a moment, then the window closes.
void holdReplaysLastFrame(SdlBackend& window) {
    constexpr double lastFrameSeconds = 1.5;
    try {
        window.waitUntil(window.now() + lastFrameSeconds);
    } catch (const ProgramEnd&) {
        // Closed before.
    }
}

int runWindowed(Setup& setup) {
    std::string error;
    std::unique_ptr<SdlBackend> window = SdlBackend::open(setup.line.opl, error);
    if (!window) {
        setup.outputs.abandon();
        complain("there is no display to open a window on (" + error + "); use --headless to run without one");
        return statusFailure;
    }
    if (const std::optional<std::string> failure = setup.outputs.start()) {
        complain(*failure);
        return statusFailure;
    }
    window->applySettings(windowSettingsOf(setup.settings.inForce));
    // Screenshots go where the player's pictures are; a system that names no such folder keeps
    // them where the player started (the game's folder may be the installed, read-only one).
    window->saveScreenshotsIn(screenshotFolder().value_or(setup.startDirectory));
    std::optional<ScriptedBackend> scripted;
    if (setup.script) scripted.emplace(*window, scriptPlayer(setup, std::move(*setup.script)));

    SessionEnding ending;
    // The exit notice stays in the terminal after the window closes.
    ending.finalScreen = [](Machine& machine) { return plainTextScreen(machine.screen()); };
    ending.beforeEndingBySignal = [&] { keepWindowChanges(setup.settings, *window); };
    const bool replaying = setup.replay.has_value();
    ending.afterwards = [&](const SessionResult& result) {
        if (scripted && replaying) tellScreenOutputNotDone(result.status, scripted->keyScript());
        if (result.status == statusBadCommandLine) return;
        // Everything is written: from here a stop signal may end the process at once.
        releaseStopSignals();
        if (const int signal = stopSignal()) {
            ending.beforeEndingBySignal();
            endBySignal(signal);
        }
        if (replaying) {
            holdReplaysLastFrame(*window);
        } else {
            window->holdFinalScreen();
        }
    };
    const int status = runSession(scripted ? static_cast<Backend&>(*scripted) : *window, setup.outputs,
                                  std::move(setup.replay), setup.line.opl, ending)
                           .status;
    keepWindowChanges(setup.settings, *window);
    return status;
}
#endif

// Without --data: the installed game runs in the folder of its files, a build tree where it starts.
std::optional<Refusal> enterDefaultGameFolder() {
    try {
        const std::optional<std::filesystem::path> folder = defaultGameFolder(runningExecutable());
        std::error_code error;
        if (folder) std::filesystem::current_path(*folder, error);
        if (error)
            return Refusal{statusFailure, "cannot change to the game's folder " + quote(folder->string(), quotedPath) +
                                              ": " + error.message()};
    } catch (const GameFolderError& error) {
        return Refusal{statusFailure, error.what()};
    }
    return std::nullopt;
}

// Every file the run reads or writes that is known before it starts, named as the command line
// names it. Run in the game's folder, with the other paths taken from where froze started.
// Standard output counts as an output when it is a file: the screen dumps go there.
std::vector<RunFileSource> filesOfTheRun(const Setup& setup, const CommandLine& given) {
    std::vector<RunFileSource> files;
    const auto add = [&](RunFile::Use use, const std::string& path, std::string naming) {
        files.push_back({use, [path] { return identifyFile(path); }, std::move(naming)});
    };
    const auto written = [&](const std::optional<std::string>& path, const char* option,
                             const std::optional<std::string>& as) {
        if (path) add(RunFile::Use::Written, *path, std::string(option) + " " + quote(*as, quotedPath));
    };
    written(setup.line.tracePath, "--trace", given.tracePath);
    written(setup.line.wavPath, "--wav", given.wavPath);
    written(setup.line.recordPath, "--record", given.recordPath);
    if (setup.line.replayPath)
        add(RunFile::Use::Read, *setup.line.replayPath, "--replay " + quote(*given.replayPath, quotedPath));
    if (setup.script) {
        if (const std::optional<std::string>& file = setup.script->sourceFile())
            add(RunFile::Use::Read, fromStartDirectory(setup, *file), "--keys @" + escaped(*file, quotedPath));
        if (setup.script->readsStandardInput())
            files.push_back({RunFile::Use::Read, identifyStandardInput, "the key script on standard input"});
        for (const std::string& shot : setup.script->shotFiles())
            add(RunFile::Use::Shot, fromStartDirectory(setup, shot), quote("shot:" + shot, quotedPath));
    }
    std::error_code error;
    const std::filesystem::path gameFolder = std::filesystem::current_path(error);
    for (const std::string_view name : gameFileNames)
        add(RunFile::Use::Read, (gameFolder / name).string(), "the game's file " + quote(name, quotedPath));
    files.push_back({RunFile::Use::Written, identifyStandardOutput, "the screen dumps on standard output"});
    return files;
}

// Checks and opens what the command line names. Paths are taken from where froze starts, so
// they are resolved before --data changes the working directory.
std::optional<Refusal> prepare(Setup& setup) {
    std::error_code error;
    setup.startDirectory = std::filesystem::current_path(error);
    // Relative paths would otherwise be taken from wherever --data leads.
    if (error)
        return Refusal{statusFailure, "the working folder cannot be found (was it removed?): " + error.message()};
    try {
        if (setup.line.keys) setup.script = KeyScript::fromArgument(*setup.line.keys);
    } catch (const KeyScriptError& scriptError) {
        return Refusal{statusBadCommandLine, scriptError.what()};
    }
    const CommandLine given = setup.line;
    for (std::optional<std::string>* path :
         {&setup.line.tracePath, &setup.line.wavPath, &setup.line.recordPath, &setup.line.replayPath})
        if (*path) *path = fromStartDirectory(setup, **path);
    if (setup.line.replayPath) {
        try {
            setup.replay = loadReplay(setup.line);
        } catch (const RecordError& recordError) {
            return Refusal{statusBadCommandLine, recordError.what()};
        }
        const std::optional<std::string> key = setup.script ? setup.script->firstKeyToken() : std::nullopt;
        if (key) return Refusal{statusBadCommandLine, keysBesideReplayMessage(*key)};
        if (setup.line.opl != setup.replay->opl)
            complain("warning: the session was recorded with --opl " + std::string(oplName(setup.replay->opl)) +
                     "; it replays with " + std::string(oplName(setup.line.opl)) + ", so its sound differs");
    }

    if (setup.line.dataDirectory) {
        std::filesystem::current_path(pathFromUtf8(*setup.line.dataDirectory), error);
        if (error)
            return Refusal{statusBadCommandLine, "cannot change to the data directory " +
                                                     quote(*setup.line.dataDirectory, quotedPath) + ": " +
                                                     error.message()};
    } else if (std::optional<Refusal> refusal = enterDefaultGameFolder()) {
        return refusal;
    }
#ifndef FROZE_WINDOWED
    if (!setup.line.headless)
        return Refusal{statusFailure, "the window is not built into this program; use --headless"};
#endif
    setup.runFiles = filesOfTheRun(setup, given);
    if (std::optional<std::string> clash = findOutputClash(identifyRunFiles(setup.runFiles)))
        return Refusal{statusBadCommandLine, std::move(*clash)};
    // An output that cannot be written is a failure of the run, as it would be a moment later.
    if (std::optional<std::string> failure =
            setup.outputs.open({setup.line.tracePath, setup.line.recordPath, setup.line.wavPath}))
        return Refusal{statusFailure, std::move(*failure)};
    return std::nullopt;
}

// A stop signal during the start (a key script or a record that waits on a pipe) ends the
// program by that signal, as it would a moment later, with nothing written.
void endIfStoppedDuringStart(Setup& setup) {
    const int signal = stopSignal();
    if (signal == 0) return;
    setup.outputs.abandon();
    complain(stopSignalEnd(signal).message);
    endBySignal(signal);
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
    // Before --data changes the working folder, which --settings FILE is taken from.
    setup.settings = loadPlayerSettings(setup.line);
    if (setup.line.settingsShow)
        return writeOut(settingsReport(setup.settings, setup.line.headless)) ? 0 : statusFailure;
    if (!setup.line.oplGiven) setup.line.opl = setup.settings.inForce.opl;
    const std::optional<Refusal> refusal = prepare(setup);
    endIfStoppedDuringStart(setup);
    if (refusal) {
        complain(refusal->message);
        return refusal->status;
    }
#ifdef FROZE_WINDOWED
    if (!setup.line.headless) return runWindowed(setup);
#endif
    return runHeadless(setup);
}

}  // namespace

}  // namespace froze

int main(int argc, char** argv) {
    // Before anything else is opened.
    if (!froze::openStandardDescriptors()) {
        // Said where standard error still works: one of the others may be the one that failed.
        froze::complain("cannot open the standard streams");
        return froze::statusFailure;
    }
    froze::failWritesInsteadOfDying();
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
