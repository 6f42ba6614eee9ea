// Size per minute of the record of a window session, traced (trace readings are recorded too, so
// this is the larger case):
// - the stored window sessions (tests/replay/sessions, recorded with the first version's clock),
//   replayed and recorded again through a clock that counts whole microseconds, as the window's
//   does now; needs no display;
// - with a display, the game itself in a window: the main menu left alone for 30 s, then a level
//   played for 30 s.
//   record_size [--seconds S]
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>

#include "backends/window/sdl_backend.h"
#include "bench_support.h"
#include "bench_window.h"
#include "game/flow/dispatcher.h"
#include "game/state/program.h"
#include "session/recording_backend.h"
#include "session/replaying_backend.h"

using namespace froze;

namespace {

double kibPerMinute(long bytes, double seconds) { return static_cast<double>(bytes) / 1024.0 / (seconds / 60.0); }

// The clock of the backend below, in whole microseconds.
class MicrosecondClock : public ForwardingBackend {
public:
    using ForwardingBackend::ForwardingBackend;
    double now() override { return std::round(inner().now() * 1e6) / 1e6; }
    double nowForTrace() override { return std::round(inner().nowForTrace() * 1e6) / 1e6; }
};

// Keys typed by `afterRead`, after every keyboard read of the backend below.
class Typist : public ForwardingBackend {
public:
    using ForwardingBackend::ForwardingBackend;
    std::function<void()> afterRead;
    KeyInput& keys() { return *keys_; }
    void attach(const Screen& screen, KeyInput& keys) override {
        keys_ = &keys;
        ForwardingBackend::attach(screen, keys);
    }
    void keyboardRead(bool waitingForPress) override {
        ForwardingBackend::keyboardRead(waitingForPress);
        afterRead();
    }

private:
    KeyInput* keys_ = nullptr;
};

// The replay brings the keys; the clock below it only follows.
class QuietClock : public VirtualClockBackend {
public:
    void keyboardRead(bool) override {}
};

// The program over `backend`, traced, and recorded into a temporary file.
struct RecordedRun {
    explicit RecordedRun(Backend& backend)
        : writer(record),
          recording(backend, writer, OplCore::Nuked),
          machine(recording, Trace(trace)),
          program(machine) {}
    ~RecordedRun() {
        std::fclose(record);
        std::fclose(trace);
    }
    long bytes() const { return std::ftell(record); }
    void play() {
        int status = 0;
        try {
            runProgram(program);
        } catch (const ProgramEnd& end) {
            status = end.status;
            if (!end.message.empty()) std::fprintf(stderr, "record_size: %s\n", end.message.c_str());
        }
        recording.finish(status);
    }

    std::FILE* record = std::tmpfile();
    std::FILE* trace = std::tmpfile();
    SessionRecordWriter writer;
    RecordingBackend recording;
    Machine machine;
    Program program;
};

void recordStoredSessionsAgain() {
    const std::filesystem::path sessions = std::filesystem::path(FROZE_SOURCE_DIR) / "tests/replay/sessions";
    for (const std::filesystem::directory_entry& entry : std::filesystem::directory_iterator(sessions)) {
        if (entry.path().extension() != ".record") continue;
        QuietClock clock;
        ReplayingBackend replaying(clock, loadSessionRecord(entry.path().string()), stderr);
        MicrosecondClock microseconds(replaying);
        RecordedRun run(microseconds);
        run.play();
        const double seconds = clock.now();
        const long before = static_cast<long>(std::filesystem::file_size(entry.path()));
        const long after = run.bytes();
        std::printf("%s, %.1f s: first version %.1f KiB a minute, recorded again %.1f KiB a minute (%.1f KiB)\n",
                    entry.path().filename().c_str(), seconds, kibPerMinute(before, seconds),
                    kibPerMinute(after, seconds), static_cast<double>(after) / 1024.0);
    }
}

// The game in a window: the speed question and the splash answered, the main menu left alone,
// then Begin Game, Beginner and the briefing, and the level played, the target steered under
// each flake.
int recordWindowSession(double seconds) {
    std::unique_ptr<SdlBackend> window = bench::openGameWindow("record_size");
    if (!window) return 1;
    Typist keys(*window);
    RecordedRun run(keys);
    const Program& program = run.program;

    enum class Phase { ToMenu, Idle, ToLevel, Play } phase = Phase::ToMenu;
    const std::vector<Key> toMenu = bench::keysFromTokens({"5", "space"});
    const std::vector<Key> toLevel = bench::keysFromTokens({"enter", "enter", "enter"});
    std::size_t typed = 0;
    double phaseStart = 0.0, lastKey = 0.0;
    long bytesAtStart = 0;
    const auto measured = [&](const char* what) {
        const double wall = window->now() - phaseStart;
        const long bytes = run.bytes() - bytesAtStart;
        std::printf("window, %s for %.1f s: %.1f KiB, %.1f KiB a minute\n", what, wall,
                    static_cast<double>(bytes) / 1024.0, kibPerMinute(bytes, wall));
    };
    const auto begin = [&](Phase next) {
        phase = next;
        phaseStart = window->now();
        bytesAtStart = run.bytes();
    };
    keys.afterRead = [&] {
        KeyInput& queue = keys.keys();
        const double t = window->now();
        switch (phase) {
            case Phase::ToMenu:
            case Phase::ToLevel: {
                const std::vector<Key>& script = phase == Phase::ToMenu ? toMenu : toLevel;
                if (typed < script.size()) {
                    if (t < lastKey + 0.5) return;
                    queue.push(script[typed++]);
                    lastKey = t;
                } else if (t >= lastKey + 1.0) {
                    typed = 0;
                    begin(phase == Phase::ToMenu ? Phase::Idle : Phase::Play);
                }
                return;
            }
            case Phase::Idle:
                if (t < phaseStart + seconds) return;
                measured("the main menu left alone");
                lastKey = t;
                phase = Phase::ToLevel;
                return;
            case Phase::Play: {
                if (t >= phaseStart + seconds) {
                    measured("a level played");
                    throw ProgramEnd{0, {}};
                }
                if (!queue.empty() || t < lastKey + 0.1) return;
                const float wanted = 5.0f * program.game.flakeSlot;
                if (program.game.flakeSlot < 2 || program.game.targetColumn == wanted) return;
                queue.push(extendedKey(program.game.targetColumn < wanted ? scan::right : scan::left));
                lastKey = t;
                return;
            }
        }
    };
    run.play();
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    double seconds = 30.0;
    if (argc == 3 && std::strcmp(argv[1], "--seconds") == 0) seconds = std::atof(argv[2]);
    if (!bench::enterGameDirectory()) return 1;
    recordStoredSessionsAgain();
    if (!std::getenv("DISPLAY")) {
        std::printf("no display: the window's own figures need one (bench/on_virtual_screen.sh)\n");
        return 0;
    }
    return recordWindowSession(seconds);
}
