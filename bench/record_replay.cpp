// Records a whole eight-level Beginner game played in-process on a virtual clock (as game_speed
// plays it), then replays the record the way --replay does: prints the record's size per minute
// of play and how many times faster than real time the recording and the replay run (program
// time over CPU time, reading the record included). Also the size per minute of the stored window
// session.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "bench_support.h"
#include "game/music/song_loader.h"
#include "game/play/play_level.h"
#include "game/screens/start_level.h"
#include "game/state/program.h"
#include "session/recording_backend.h"
#include "session/replaying_backend.h"

using namespace froze;

namespace {

// From the first level's briefing to the end of the game. Returns where it ended.
Destination playGame(Machine& machine, Program& program) {
    machine.setScreenMode(12);
    loadSong(machine, program.song, "froze.qvx");
    program.settings.speedSetting = 8.0f;
    program.settings.difficulty = 1.0f;
    program.settings.levelNumber = 1;
    Destination next = Destination::StartLevel;
    while (next == Destination::StartLevel || next == Destination::PlayLevel)
        next = next == Destination::StartLevel ? startLevel(program) : playLevel(program);
    return next;
}

std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Minutes of play in a record: its last clock reading.
double minutesOf(const SessionRecord& record) {
    ReadingTape readings = record.readings;
    double last = 0;
    while (const std::optional<double> reading = readings.next(last)) last = std::max(last, *reading);
    return last / 60.0;
}

}  // namespace

int main() {
    if (!bench::enterGameDirectory()) return 1;

    VirtualClockBackend recordedClock;
    std::FILE* file = std::tmpfile();
    SessionRecordWriter writer(file);
    RecordingBackend recording(recordedClock, writer, OplCore::Nuked);
    Machine recordedMachine(recording);
    Program recorded(recordedMachine);
    // Steers the target under each flake, as game_speed does; otherwise presses Enter.
    recordedClock.typeKeys = [&](KeyInput& keys, bool) {
        if (!keys.empty()) return;
        const float wanted = 5.0f * recorded.game.flakeSlot;
        if (recorded.game.flakeSlot >= 2 && recorded.game.targetColumn < wanted)
            keys.push(extendedKey(scan::right));
        else if (recorded.game.flakeSlot >= 2 && recorded.game.targetColumn > wanted)
            keys.push(extendedKey(scan::left));
        else
            keys.push("\r");
    };
    const double recordStart = bench::cpuSeconds();
    const Destination recordedEnd = playGame(recordedMachine, recorded);
    recording.finish(0);
    const double recordCpu = bench::cpuSeconds() - recordStart;
    const double programSeconds = recordedClock.now();
    std::string text(static_cast<std::size_t>(std::ftell(file)), '\0');
    std::rewind(file);
    const bool readBack = std::fread(text.data(), 1, text.size(), file) == text.size();
    std::fclose(file);
    if (!readBack || !writer.ok()) return 1;

    const double cpuStart = bench::cpuSeconds();
    VirtualClockBackend replayedClock;
    replayedClock.typeKeys = [](KeyInput&, bool) {};  // the replay brings the keys
    ReplayingBackend replaying(replayedClock, parseSessionRecord(text), stderr);
    Machine replayedMachine(replaying);
    Program replayed(replayedMachine);
    const Destination replayedEnd = playGame(replayedMachine, replayed);
    const double cpu = bench::cpuSeconds() - cpuStart;

    const bool same = recordedEnd == Destination::WinScreen && replayedEnd == recordedEnd &&
                      replayedClock.now() == programSeconds && replayed.game.score == recorded.game.score;
    const double kilobytes = static_cast<double>(text.size()) / 1024.0;
    std::printf(
        "record_replay: eight Beginner levels, %.1f s of play: record %.1f KiB, %.1f KiB a minute, "
        "written at %.0f x real time (every line flushed)\n",
        programSeconds, kilobytes, kilobytes / (programSeconds / 60.0), programSeconds / recordCpu);
    std::printf("record_replay: replay %s, CPU time %.3f s, %.0f x real time\n",
                same ? "reached the same end" : "DID NOT reach the same end", cpu, programSeconds / cpu);

    const std::string stored = std::string(FROZE_SOURCE_DIR) + "/tests/replay/sessions/beginner_level.record";
    const std::string windowText = readAll(stored);
    if (!windowText.empty()) {
        const double minutes = minutesOf(parseSessionRecord(windowText));
        std::printf(
            "record_replay: the stored window session (first version), %.1f s of play: %.1f KiB, %.1f KiB a minute\n",
            minutes * 60.0, static_cast<double>(windowText.size()) / 1024.0,
            static_cast<double>(windowText.size()) / 1024.0 / minutes);
    }
    return same ? 0 : 1;
}
