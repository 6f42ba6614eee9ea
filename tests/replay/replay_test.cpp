/*
 * Runs the froze program as a separate process to record sessions and replay them, then compares
 * what the two runs leave behind: exit status, error text, printed screens, trace and WAV. Most
 * tests first make a record from one fixed key script in a folder of their own, then replay it
 * whole, cut, damaged or with other options. The last test instead replays stored records against
 * the traces kept beside them. Status 2 is expected where the input or options are refused, status
 * 1 where writing the record fails.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "support/run_froze.h"
#include "support/temp_folder.h"

namespace froze {
namespace {

namespace fs = std::filesystem;
using testing::runFroze;
using testing::RunResult;

// The stream is a temporary, so the file is flushed and closed by the end of the statement and a
// froze run started next sees all the bytes. An existing file is replaced.
void writeFile(const fs::path& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

// A final newline adds no empty line: "a\nb\n" and "a\nb" both give two lines, so comparisons made
// through this do not see whether the last line was ended.
std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// A fresh folder for one test's files, with copies of the game's files; removed afterwards.
class Folder : public testing::TempFolder {
public:
    // Tests may damage the game's files here, as they are copies.
    explicit Folder(const std::string& name) : TempFolder("replay-" + name, {"froze.bmp", "froze.qvx", "win.bmp"}) {}
};

// Some of a level: the speed question, the splash, the menus, the target moved both ways while
// flakes fall; the key script runs out in the middle of a flake's fall.
const std::string someOfALevel = "1 space wait:1 enter enter enter right*3 x*30 left*2 wait:2 x*50 left";

// The keys are the same in every call and only the outputs vary, so separate recordings can be
// compared with each other.
RunResult recordSession(const Folder& folder, const std::vector<std::string>& outputs) {
    std::vector<std::string> arguments{"--headless", "--data", folder.directory(), "--keys", someOfALevel};
    arguments.insert(arguments.end(), outputs.begin(), outputs.end());
    return runFroze(arguments);
}

// No --keys of its own: the input comes from the record, and a caller that wants a watching script
// passes it in the outputs.
RunResult replay(const Folder& folder, const std::string& record, const std::vector<std::string>& outputs) {
    std::vector<std::string> arguments{"--headless", "--data", folder.directory(), "--replay", record};
    arguments.insert(arguments.end(), outputs.begin(), outputs.end());
    return runFroze(arguments);
}

TEST(Replay, AHeadlessSessionReplaysToTheSameTraceWavAndScreen) {
    const Folder folder("same");
    const RunResult recorded = recordSession(
        folder, {"--record", folder / "game.record", "--trace", folder / "game.trace", "--wav", folder / "game.wav"});
    ASSERT_EQ(recorded.status, 0) << recorded.err;
    // Two empty or very short traces would match without proving anything, so the session must
    // first be shown to have got well into the game.
    ASSERT_GT(linesOf(testing::readWholeFile(folder / "game.trace")).size(), 500u);

    const RunResult replayed =
        replay(folder, folder / "game.record", {"--trace", folder / "again.trace", "--wav", folder / "again.wav"});
    EXPECT_EQ(replayed.status, 0) << replayed.err;
    EXPECT_EQ(replayed.err, "");
    EXPECT_EQ(linesOf(testing::readWholeFile(folder / "again.trace")),
              linesOf(testing::readWholeFile(folder / "game.trace")));
    // Compared inside EXPECT_TRUE so that a failure prints the short message and not the binary
    // contents of both files.
    EXPECT_TRUE(testing::readWholeFile(folder / "again.wav") == testing::readWholeFile(folder / "game.wav"))
        << "the WAV files differ";
    EXPECT_EQ(replayed.out, recorded.out);

    // Recorded without a trace, replayed with one: the trace does not depend on being written.
    ASSERT_EQ(recordSession(folder, {"--record", folder / "untraced.record"}).status, 0);
    ASSERT_EQ(replay(folder, folder / "untraced.record", {"--trace", folder / "untraced.trace"}).status, 0);
    // The reference is the trace of the first recording, so this also needs two separate runs of
    // the same key script to come out alike.
    EXPECT_EQ(linesOf(testing::readWholeFile(folder / "untraced.trace")),
              linesOf(testing::readWholeFile(folder / "game.trace")));
}

TEST(Replay, ARecordCutShortByAKilledProgramReplaysAsFarAsItGoes) {
    const Folder folder("cut");
    ASSERT_EQ(recordSession(folder, {"--record", folder / "whole.record", "--trace", folder / "whole.trace"}).status,
              0);
    const std::vector<std::string> whole = linesOf(testing::readWholeFile(folder / "whole.record"));
    std::string cut;
    // Each kept line gets its newline back, so the cut falls between lines. A record that stops
    // inside a line is refused instead, as the next test shows.
    for (std::size_t i = 0; i < whole.size() / 2; ++i) cut += whole[i] + "\n";
    writeFile(folder / "cut.record", cut);

    const RunResult replayed = replay(folder, folder / "cut.record", {"--trace", folder / "cut.trace"});
    EXPECT_EQ(replayed.status, 0) << replayed.err;
    std::vector<std::string> trace = linesOf(testing::readWholeFile(folder / "cut.trace"));
    const std::vector<std::string> wholeTrace = linesOf(testing::readWholeFile(folder / "whole.trace"));
    ASSERT_GT(trace.size(), 100u);
    // Besides showing that the replay did end early, this keeps the iterator range below within
    // wholeTrace.
    ASSERT_LT(trace.size(), wholeTrace.size());
    trace.pop_back();  // the end line
    // The cut replay closes with an end line at a point where the whole session went on, so that
    // line has no match. Everything before it must be an exact prefix of the whole trace.
    EXPECT_EQ(trace,
              std::vector<std::string>(wholeTrace.begin(), wholeTrace.begin() + static_cast<long>(trace.size())));
}

TEST(Replay, ABadRecordEndsWithOneLineAndStatusTwoBeforeAnythingIsWritten) {
    const Folder folder("bad");
    const struct {
        std::string record;
        std::string problem;
    } cases[] = {
        {"1 space enter\n", "is not a session record"},
        {"froze-record 7\nopl nuked\nstart 0\n", "'7' is not known: this froze replays versions 1 to 2"},
        {"froze-record 1\nopl nuked\nstart 43200\nt\nkey 3 x", "cut in the middle of line 5"},
        {"froze-record 1\nopl nuked\nstart 43200\nt\nkey 3 x\nbeep\n", "line 6: unknown event 'beep'"},
    };
    for (const auto& c : cases) {
        writeFile(folder / "bad.record", c.record);
        // Asks for a trace, a WAV and a screenshot at once, so that the checks below can show that
        // the record is refused before any of them is created.
        const RunResult result =
            replay(folder, folder / "bad.record",
                   {"--trace", folder / "t.trace", "--wav", folder / "w.wav", "--keys", "shot:s.png"});
        EXPECT_EQ(result.status, 2) << c.record;
        EXPECT_EQ(linesOf(result.err).size(), 1u) << result.err;
        EXPECT_NE(result.err.find(c.problem), std::string::npos) << result.err;
        EXPECT_EQ(result.out, "");
        for (const char* file : {"t.trace", "w.wav", "s.png"}) EXPECT_FALSE(fs::exists(folder / file)) << file;
    }
}

TEST(Replay, ARecordThatCannotBeWrittenIsAFailure) {
    const Folder folder("full");
    // On Linux /dev/full can be opened, but writes to it fail as on a full disk, so the failure
    // comes from writing and not from opening.
    const RunResult result = recordSession(folder, {"--record", "/dev/full", "--trace", folder / "full.trace"});
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.err.find("cannot write the record '/dev/full'"), std::string::npos) << result.err;
    const std::vector<std::string> trace = linesOf(testing::readWholeFile(folder / "full.trace"));
    ASSERT_FALSE(trace.empty());
    // The trace still gets its end line, carrying the same status 1 and the reason, although the
    // record was lost.
    EXPECT_NE(trace.back().find(" end 1 cannot write the record"), std::string::npos) << trace.back();
}

TEST(Replay, AChangedFileOrAnotherEmulatorWarnsOnceAndTheReplayGoesOn) {
    const Folder folder("warn");
    ASSERT_EQ(recordSession(folder, {"--record", folder / "game.record"}).status, 0);

    // The session was recorded without --opl, and the expected warning shows that this means
    // nuked. Choosing mame is a difference in sound only, so the status stays 0.
    const RunResult otherOpl = replay(folder, folder / "game.record", {"--opl", "mame"});
    EXPECT_EQ(otherOpl.status, 0);
    EXPECT_EQ(otherOpl.err,
              "froze: warning: the session was recorded with --opl nuked; it replays with mame, "
              "so its sound differs\n");

    std::string song = testing::readWholeFile(folder / "froze.qvx");
    // Flips the lowest bit of the middle byte. The size stays the same, so only a check of the
    // contents can notice the change.
    song[song.size() / 2] = static_cast<char>(song[song.size() / 2] ^ 1);
    writeFile(folder / "froze.qvx", song);
    const RunResult changed = replay(folder, folder / "game.record", {});
    EXPECT_EQ(changed.status, 0) << changed.err;
    ASSERT_EQ(linesOf(changed.err).size(), 1u) << changed.err;
    // rfind with position 0 can match only at the start, so this tests for a prefix and leaves the
    // rest of the warning's wording free.
    EXPECT_EQ(changed.err.rfind("froze: warning: 'froze.qvx' differs from the file of the recorded session", 0), 0u)
        << changed.err;
}

TEST(Replay, AKeyScriptBesideAReplayMayWatchButNotType) {
    const Folder folder("watch");
    ASSERT_EQ(recordSession(folder, {"--record", folder / "game.record"}).status, 0);

    const RunResult watched = runFroze({"--headless", "--data", folder.directory(), "--replay", folder / "game.record",
                                        "--keys", "wait:5 shot:" + folder / "level.png" + " text"});
    EXPECT_EQ(watched.status, 0) << watched.err;
    EXPECT_TRUE(fs::exists(folder / "level.png"));
    const std::vector<testing::ScreenDump> dumps = testing::parseDumps(watched.out);
    // An assertion that stops the test, since dumps[0] is indexed next.
    ASSERT_EQ(dumps.size(), 3u);  // the watcher's text, then the final text and attrs
    // The session's clock starts at noon, so five seconds of waiting put the dump at 43205 seconds
    // of the day.
    EXPECT_NEAR(dumps[0].time, 12 * 3600 + 5, 0.1);
    EXPECT_EQ(testing::cellsAt(dumps[0], 2, 1, 6), "Level:");

    // Scheduled past the replay's end: never taken, and said so.
    for (const std::string& late : {"shot:" + folder / "late.png", std::string("text")}) {
        // The script waits 3605 seconds in all, longer than the session lasts. The warning names
        // just the first action not reached, and the attrs after it falls under "the rest of the
        // script".
        const RunResult tooLate = runFroze({"--headless", "--data", folder.directory(), "--replay",
                                            folder / "game.record", "--keys", "wait:5 wait:3600 " + late + " attrs"});
        EXPECT_EQ(tooLate.status, 0) << tooLate.err;
        EXPECT_EQ(tooLate.err, "froze: warning: the replay ended before the key script's '" + late +
                                   "': that and the rest of the script were not done\n");
        EXPECT_EQ(testing::parseDumps(tooLate.out).size(), 2u);  // the final text and attrs only
    }
    EXPECT_FALSE(fs::exists(folder / "late.png"));

    // Keys from a script would mix with those of the record, so such a script is refused with
    // status 2, not run with its keys left out.
    for (const std::string& script : {std::string("wait:1 x"), std::string("@-")}) {
        const RunResult typed = runFroze({"--headless", "--data", folder.directory(), "--replay",
                                          folder / "game.record", "--trace", folder / "typed.trace", "--keys", script},
                                         "enter\n");
        EXPECT_EQ(typed.status, 2) << script;
        EXPECT_NE(typed.err.find("beside --replay can only wait, save and print the screen"), std::string::npos)
            << typed.err;
    }
    // Recording again and setting the clock are likewise refused beside --replay.
    EXPECT_EQ(runFroze({"--headless", "--replay", folder / "game.record", "--record", folder / "again.record"}).status,
              2);
    EXPECT_EQ(runFroze({"--headless", "--replay", folder / "game.record", "--clock", "09:00:00"}).status, 2);
}

// Sessions of real play, recorded in a window with scripts/record_window_session.sh, with the
// trace that the window wrote. A change to the game's logic or timing shows as a difference; after
// a deliberate one, FROZE_RECORD=1 writes the replay's trace as the new expected trace (or record
// the session again with the script).
TEST(Replay, StoredWindowSessionsReplayHeadlessToTheirTraces) {
    const fs::path sessions = fs::path(FROZE_TEST_DIR) / "sessions";
    int replayed = 0;
    for (const fs::directory_entry& entry : fs::directory_iterator(sessions)) {
        if (entry.path().extension() != ".record") continue;
        ++replayed;
        // The expected trace lies beside its record under the same stem, so a new pair of files in
        // the folder is picked up without a change here.
        const fs::path expected = fs::path(entry.path()).replace_extension(".trace");
        const testing::TempFolder folder("replay-stored");
        const std::string actual = folder.file("replayed.trace");
        const RunResult result = runFroze({"--headless", "--replay", entry.path().string(), "--trace", actual});
        EXPECT_EQ(result.status, 0) << result.err;
        EXPECT_EQ(result.err, "") << entry.path();
        const std::string trace = testing::readWholeFile(actual);
        // Only the variable's presence counts, so even FROZE_RECORD=0 rewrites the expected
        // traces.
        if (std::getenv("FROZE_RECORD")) {
            writeFile(expected, trace);
            continue;
        }
        const std::vector<std::string> want = linesOf(testing::readWholeFile(expected)), got = linesOf(trace);
        ASSERT_FALSE(want.empty()) << "no trace " << expected << " (record it with FROZE_RECORD=1)";
        std::size_t same = 0;
        while (same < want.size() && same < got.size() && want[same] == got[same]) ++same;
        EXPECT_TRUE(same == want.size() && same == got.size())
            << entry.path().filename() << " differs from line " << same + 1 << ": expected '"
            << (same < want.size() ? want[same] : "(end)") << "', got '" << (same < got.size() ? got[same] : "(end)")
            << "'";
    }
    // Without this an empty sessions folder would pass with nothing compared.
    EXPECT_GT(replayed, 0) << "no sessions in " << sessions;
    // A recording run has compared no traces, so it is reported as skipped and not as passed.
    if (std::getenv("FROZE_RECORD")) GTEST_SKIP() << "recorded the traces of " << sessions;
}

}  // namespace
}  // namespace froze
