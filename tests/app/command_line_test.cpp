/*
 * Runs the froze executable as a separate process and checks what its caller can observe: exit
 * status, standard output and error, and the trace, WAV and PNG files it leaves. A key script
 * drives the program; the screens it prints go through parseDumps, and cellsAt picks out cells by
 * row and column for comparison. Output files live in one folder shared through scratchFile. Cases
 * that need an odd descriptor or working folder start through the shell in runFrozeAfter, while
 * those that must act in the middle of a run hold a RunningProgram and alternate writes with
 * readDump.
 */
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "support/full_device.h"
#include "support/run_froze.h"
#include "support/temp_folder.h"

namespace froze {
namespace {

using testing::cellsAt;
using testing::parseDumps;
using testing::readWholeFile;
using testing::runFroze;
using testing::RunningProgram;
using testing::ScreenDump;

// The speed question's first choice, then the splash's space bar: the main menu follows.
constexpr const char* toMainMenu = "1 space ";

// The folder is made at the first call and shared by all later ones in this process. Whatever an
// earlier call left under `name`, a file or a whole tree, is removed and nothing is created in its
// place, so the path can also stand for something missing. Asking twice for the same name deletes
// what was written in between.
std::filesystem::path scratchFile(const std::string& name) {
    static const testing::TempFolder folder("cli");
    std::filesystem::remove_all(folder.path() / name);
    return folder.path() / name;
}

// Counts newline characters, so a last line without one is not counted: a result of 1 for a
// message that ends in a newline means exactly one line.
int lineCount(const std::string& text) { return static_cast<int>(std::count(text.begin(), text.end(), '\n')); }

TEST(CommandLine, HelpListsEveryOptionAndVersionNamesTheRelease) {
    const auto help = runFroze({"--help"});
    EXPECT_EQ(help.status, 0);
    // The newline and two spaces before, and the space after, tie each match to an entry of its
    // own in the list; an option merely mentioned in another's description does not count.
    for (const char* option : {"--data DIR", "--headless", "--clock HH:MM:SS[.hh]", "--keys SCRIPT", "--trace FILE",
                               "--wav FILE", "--opl nuked|mame", "--record FILE", "--replay FILE", "--set NAME=VALUE",
                               "--settings FILE", "--settings-show", "--help", "--version"})
        EXPECT_NE(help.out.find("\n  " + std::string(option) + " "), std::string::npos) << option;

    const auto version = runFroze({"--version"});
    EXPECT_EQ(version.status, 0);
    // The whole output is compared, so this text has to change together with the release number.
    EXPECT_EQ(version.out, "froze 1.1\n");
}

TEST(CommandLine, BadCommandLinesGiveOneLineNamingTheProblemAndStatus2) {
    struct Case {
        std::vector<std::string> arguments;
        // A piece of the error message that must appear, usually the offending argument itself.
        std::string named;
    };
    // A folder that is not there, in a folder of this test's own.
    const std::string missing = scratchFile("missing").string();
    // The clock rows cover an hour past 23, missing seconds and three digits after the point where
    // the help shows two. Several mistakes appear both as separate arguments and with '=', since
    // both spellings must be refused alike.
    const Case cases[] = {
        {{"--headless", "--fast"}, "--fast"},
        {{"--headless", "play"}, "play"},
        {{"--headless", "--keys"}, "--keys"},
        {{"--headless", "--clock", "24:00:00"}, "24:00:00"},
        {{"--headless", "--clock", "12:00"}, "12:00"},
        {{"--headless", "--clock", "12:00:00.123"}, "12:00:00.123"},
        {{"--headless", "--opl", "sid"}, "sid"},
        {{"--headless", "--keys", "1 space bogus"}, "bogus"},
        {{"--headless", "--keys", "up*0"}, "up*0"},
        {{"--headless", "--keys", "wait:soon"}, "wait:soon"},
        {{"--headless", "--keys", "@" + missing + "/script"}, missing + "/script"},
        {{"--headless", "--keys", "@/"}, "'/'"},
        {{"--headless", "--keys", "@/dev/zero"}, "'/dev/zero'"},
        {{"--headless", "--data", missing + "/game"}, missing + "/game"},
        {{"--headless", "--trace", "a", "--trace", "b"}, "--trace"},
        {{"--wav", "sound.wav"}, "--headless"},
        {{"--headless", "--replay", missing + "/session.txt"}, missing + "/session.txt"},
        {{"--headless", "--replay", "a", "--record", "b"}, "--record and --replay"},
        {{"--headless", "--replay", "a", "--clock", "09:00:00"}, "--clock cannot be used with --replay"},
        {{"--headless", "--replay", "a", "--replay", "b"}, "--replay"},
        {{"--headless", "--fast=1"}, "--fast"},
        {{"--headless=yes"}, "--headless=yes"},
        {{"--headless", "--clock=24:00:00"}, "24:00:00"},
        {{"--headless", "--opl=sid"}, "sid"},
        {{"--headless", "--trace=a", "--trace", "b"}, "--trace"},
        {{"--set", "volume=200"}, "volume '200'"},
        {{"--set", "volume"}, "--set 'volume'"},
        {{"--set=loudness=5"}, "'loudness'"},
        {{"--set", "opl=mame"}, "--opl"},
        {{"--set", "volume=5", "--set", "volume=6"}, "volume is given more than once"},
        {{"--settings", "a", "--settings", "b"}, "--settings"},
        {{"--headless", "--settings", "a"}, "--settings cannot be used with --headless"},
    };
    for (const Case& c : cases) {
        // Labels a failure with the last argument, so a row needs at least one: back() on an empty
        // vector is undefined.
        SCOPED_TRACE(c.arguments.back());
        const auto result = runFroze(c.arguments);
        EXPECT_EQ(result.status, 2);
        // Even with --headless no screen is printed: the command line is refused before the
        // program shows anything.
        EXPECT_EQ(result.out, "");
        EXPECT_EQ(lineCount(result.err), 1) << result.err;
        EXPECT_NE(result.err.find(c.named), std::string::npos) << result.err;
    }
}

// Every option with a value takes it after '=' as well, to the same effect; the value is all that
// follows the first '=' (the trace's name has one of its own).
TEST(CommandLine, AValueAfterAnEqualsSignMeansTheSameAsTheNextArgument) {
    // Only the parent is wanted here. It becomes the working folder of both runs, so the relative
    // names run=1.trace and run.wav land in it.
    const std::filesystem::path folder = scratchFile("equals").parent_path();
    struct Run {
        testing::RunResult result;
        std::string trace, wav;
    };
    const auto run = [&](bool attached) {
        // Both runs write the same names. Without the removal, a second run that wrote nothing
        // would be compared with the first one's files and pass.
        std::filesystem::remove(folder / "run=1.trace");
        std::filesystem::remove(folder / "run.wav");
        const std::pair<const char*, std::string> options[] = {
            {"--data", FROZE_GAME_DIR}, {"--clock", "09:30:00"}, {"--keys", std::string(toMainMenu) + "text"},
            {"--trace", "run=1.trace"}, {"--wav", "run.wav"},    {"--opl", "mame"}};
        std::vector<std::string> arguments{"--headless"};
        for (const auto& [option, value] : options) {
            if (attached) {
                // The inner parentheses make "=" + value a std::string first; option + "=" would
                // add two pointers and not compile. The trace becomes --trace=run=1.trace, which
                // must split at its first '=' and leave run=1.trace as the value.
                arguments.push_back(option + ("=" + value));
            } else {
                arguments.insert(arguments.end(), {option, value});
            }
        }
        // Members in a braced list are initialized from left to right, so froze has finished
        // before its trace and WAV are read. With parentheses, that order would not be guaranteed.
        Run done{runFroze(arguments, {}, folder.string()), readWholeFile(folder / "run=1.trace"),
                 readWholeFile(folder / "run.wav")};
        EXPECT_EQ(done.result.status, 0) << done.result.err;
        return done;
    };
    const Run spaced = run(false);
    const Run attached = run(true);
    // One run is checked for real content first, since two runs that both produced nothing would
    // also be equal.
    const std::vector<ScreenDump> dumps = parseDumps(attached.result.out);
    ASSERT_FALSE(dumps.empty());
    EXPECT_NEAR(dumps[0].time, 9 * 3600 + 30 * 60, 1.0);
    EXPECT_EQ(cellsAt(dumps[0], 22, 33, 15), "Enter to Select");
    EXPECT_NE(attached.trace.find(" key space\n"), std::string::npos);
    EXPECT_EQ(attached.wav.substr(0, 4), "RIFF");
    // Byte equality of screens, trace and sound relies on a run being repeatable from the same
    // clock and keys.
    EXPECT_EQ(attached.result.out, spaced.result.out);
    EXPECT_EQ(attached.trace, spaced.trace);
    EXPECT_EQ(attached.wav, spaced.wav);
}

TEST(HeadlessRun, ShowsTheMainMenuAndEndsWhenTheScriptIsUsedUp) {
    const auto result = runFroze({"--headless", "--keys", std::string(toMainMenu) + "text attrs up attrs"});
    EXPECT_EQ(result.status, 0) << result.err;
    const std::vector<ScreenDump> dumps = parseDumps(result.out);
    ASSERT_EQ(dumps.size(), 5u) << result.out;  // three asked for, then the final text and attrs
    const ScreenDump& text = dumps[0];
    EXPECT_EQ(text.kind, "text");
    EXPECT_EQ(text.mode, 12);
    EXPECT_EQ(cellsAt(text, 22, 33, 15), "Enter to Select");
    const char* items[] = {"1)Begin Game", "2)Practice Game", "3)About", "4)Exit"};
    // The items fill rows 23 to 26. A find result of 0 means the row begins with the item,
    // whatever pads the 15 cells after it.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(cellsAt(text, 23 + i, 33, 15).find(items[i]), 0u) << items[i];

    const ScreenDump& first = dumps[1];
    // An attrs dump has two hex digits for each cell. "1)Begin Game" is 12 cells, and its eighth,
    // the blank, gives the 00 after seven 0f.
    EXPECT_EQ(cellsAt(first, 23, 33, 12), "0f0f0f0f0f0f0f000f0f0f0f");  // the blank reads 00
    for (int row : {24, 25, 26}) EXPECT_EQ(cellsAt(first, row, 33, 3), "020202") << row;
    const ScreenDump& afterUp = dumps[2];
    // Up from the first item wraps round to the last, "4)Exit", whose 6 cells in row 26 take the
    // 0f that row 23 gives up.
    EXPECT_EQ(cellsAt(afterUp, 26, 33, 6), "0f0f0f0f0f0f");
    EXPECT_EQ(cellsAt(afterUp, 23, 33, 3), "020202");

    EXPECT_EQ(dumps[3].kind, "text");
    EXPECT_EQ(dumps[4].kind, "attrs");
    // The script ends right after its own attrs, so the final screen must show the same cells.
    EXPECT_EQ(dumps[4].lines, afterUp.lines);
}

TEST(HeadlessRun, ExitFromTheMenuEndsWithStatus0AndTracesKeys) {
    const auto trace = scratchFile("exit.trace");
    const auto result =
        runFroze({"--headless", "--trace", trace.string(), "--keys", std::string(toMainMenu) + "up enter"});
    EXPECT_EQ(result.status, 0) << result.err;
    const std::vector<ScreenDump> dumps = parseDumps(result.out);
    // The script asks for no dump, so these two are the final text and attrs, taken after the
    // menu's exit has set mode 0.
    ASSERT_EQ(dumps.size(), 2u);
    EXPECT_EQ(dumps[0].mode, 0);

    const std::string lines = readWholeFile(trace);
    for (const char* event : {" key 1\n", " key space\n", " key up\n", " key enter\n"})
        EXPECT_NE(lines.find(event), std::string::npos) << event << " in\n" << lines;
    EXPECT_LT(lines.find(" key up\n"), lines.find(" key enter\n"));
    ASSERT_GE(lines.size(), 2u);
    // Searching back from size - 2 steps over the closing newline and finds the one before the
    // last line. Sizes under 2 would wrap round, hence the assertion above.
    const std::string last = lines.substr(lines.rfind('\n', lines.size() - 2) + 1);
    EXPECT_EQ(last.substr(last.find(' ')), " end 0\n") << last;
}

TEST(HeadlessRun, AWavFileThatCannotBeWrittenEndsWithStatus1AndTheTraceSaysSo) {
    if (!testing::haveFullDevice()) GTEST_SKIP() << testing::noFullDevice;
    const auto trace = scratchFile("full.trace");
    // /dev/full can be opened, but writes to it fail for lack of space, so the failure comes from
    // writing the sound and not from opening the file.
    const auto result = runFroze({"--headless", "--wav", "/dev/full", "--trace", trace.string(), "--keys", ""});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(lineCount(result.err), 1) << result.err;
    EXPECT_NE(result.err.find("/dev/full"), std::string::npos) << result.err;
    // The failed WAV does not cost the run its final screens: text and attrs are still printed.
    EXPECT_EQ(parseDumps(result.out).size(), 2u);
    const std::string lines = readWholeFile(trace);
    EXPECT_NE(lines.find(" end 1 cannot write the WAV file '/dev/full': No space left on device\n"), std::string::npos)
        << lines;
}

// Runs froze through the shell in the game's folder: first the shell commands `before`, then
// froze with `redirection` (closing or redirecting a standard descriptor) applied to it.
testing::RunResult runFrozeAfter(const std::string& before, const std::string& redirection,
                                 const std::vector<std::string>& arguments) {
    // After -c and its command, sh takes the next argument as $0 and the rest as "$@", so the
    // executable and its arguments arrive unsplit and unexpanded; only `before` and `redirection`
    // are shell text. exec puts froze in the shell's place, so the status is its own.
    std::vector<std::string> shellArguments{"-c", before + " exec \"$0\" \"$@\" " + redirection, FROZE_EXECUTABLE};
    shellArguments.insert(shellArguments.end(), arguments.begin(), arguments.end());
    return testing::runExecutable("/bin/sh", shellArguments, "", FROZE_GAME_DIR);
}

std::string lastLine(const std::string& text) {
    // Guards size() - 2 against wrapping below zero. For "a\nb\n" the search starts at index 2,
    // finds the newline at 1 and returns "b\n", closing newline included.
    if (text.size() < 2) return text;
    return text.substr(text.rfind('\n', text.size() - 2) + 1);
}

// The trace's end line without its time.
std::string traceEnd(const std::string& lines) {
    const std::string last = lastLine(lines);
    // A line with no space comes back whole, because npos + 1 is 0.
    return last.substr(last.find(' ') + 1);
}

TEST(HeadlessRun, AnOutputThatCannotBeWrittenEndsWithStatus1AndOneLineThatSaysWhy) {
    const auto trace = scratchFile("output.trace");
    // The folder "missing" is never created, so the screenshot fails with the system's "No such
    // file or directory".
    const std::string shot = (trace.parent_path() / "missing" / "menu.png").string();
    const std::string shotFailure = "cannot write the screenshot '" + shot + "': No such file or directory";
    // Standard output open for reading only: every write to it fails.
    const std::string dumpFailure = "cannot write the screen to standard output: Bad file descriptor";
    struct Case {
        const char* name;
        std::string keys;
        const char* redirection;
        std::string message;
    };
    // The last row has no text token: its write fails only when the final screen is printed, which
    // must be reported just as a dump the script asked for.
    const Case cases[] = {
        {"shot", std::string(toMainMenu) + "shot:" + shot + " up", "", shotFailure},
        {"text", std::string(toMainMenu) + "text up", "1</dev/null", dumpFailure},
        {"final screen", toMainMenu, "1</dev/null", dumpFailure},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto result =
            runFrozeAfter("", c.redirection, {"--headless", "--trace", trace.string(), "--keys", c.keys});
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(result.err, "froze: " + c.message + "\n");
        EXPECT_EQ(traceEnd(readWholeFile(trace)), "end 1 " + c.message + "\n");
    }
}

TEST(HeadlessRun, AWorkingFolderThatIsGoneIsAFailureAndNothingIsWrittenElsewhere) {
    const auto gone = scratchFile("gone");
    const auto data = scratchFile("data");
    std::filesystem::create_directories(gone);
    std::filesystem::create_directories(data);
    // The shell enters the folder and removes it, so froze starts in a place that no longer
    // exists. The data path is absolute, which leaves the relative run.trace as the name that has
    // nowhere to go.
    const auto result = runFrozeAfter("cd '" + gone.string() + "' && rmdir \"$PWD\" &&", "",
                                      {"--data", data.string(), "--headless", "--trace", "run.trace"});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(lineCount(result.err), 1) << result.err;
    EXPECT_NE(result.err.find("working folder"), std::string::npos) << result.err;
    // The trace must not end up in the data folder instead.
    EXPECT_TRUE(std::filesystem::is_empty(data));
}

TEST(HeadlessRun, WithAStandardDescriptorClosedEveryOutputStillGoesWhereItBelongs) {
    const auto trace = scratchFile("closed.trace");
    const std::string shot = (trace.parent_path() / "missing" / "menu.png").string();
    // Opening a file takes the lowest free descriptor. With 1 or 2 closed, the trace could receive
    // that number, and screens or messages meant for the standard streams would then land in it.
    for (const char* closing : {">&-", "2>&-"}) {
        SCOPED_TRACE(closing);
        const auto result = runFrozeAfter(
            "", closing,
            {"--headless", "--trace", trace.string(), "--keys", std::string(toMainMenu) + "text shot:" + shot});
        EXPECT_EQ(result.status, 1);
        const std::string lines = readWholeFile(trace);
        EXPECT_EQ(lines.find("---"), std::string::npos) << "no screen dump in the trace";
        EXPECT_EQ(lines.find("froze:"), std::string::npos) << "no message in the trace";
        // The run gets past its text token even with standard output closed, and fails at the
        // screenshot; an output open only for reading, as in the test above, is an error already
        // at the dump.
        EXPECT_EQ(traceEnd(lines), "end 1 cannot write the screenshot '" + shot + "': No such file or directory\n");
    }
}

TEST(HeadlessRun, TraceLinesReachTheFileAsTheyHappenAndASignalEndsTheRunCleanly) {
    const auto trace = scratchFile("signal.trace");
    struct Case {
        int signal;
        const char* name;
    };
    for (const Case& c : {Case{SIGINT, "SIGINT"}, Case{SIGTERM, "SIGTERM"}, Case{SIGHUP, "SIGHUP"}}) {
        SCOPED_TRACE(c.name);
        RunningProgram froze(FROZE_EXECUTABLE, {"--headless", "--trace", trace.string(), "--keys", "@-"},
                             FROZE_GAME_DIR);
        froze.write("1\nspace\ntext\n");
        // Waiting for the dump makes the next read meaningful: the keys before it have been
        // handled, so their trace lines must be in the file while the program still runs.
        ASSERT_EQ(parseDumps(froze.readDump(10)).size(), 1u);
        // The program now waits for the next token, at the main menu.
        const std::string sofar = readWholeFile(trace);
        EXPECT_NE(sofar.find(" key space\n"), std::string::npos) << sofar;
        EXPECT_NE(sofar.find(" mode 12\n"), std::string::npos) << sofar;

        froze.sendSignal(c.signal);
        const auto result = froze.finish();
        EXPECT_EQ(result.signal, c.signal) << "ends by the signal, as it would have without catching it";
        EXPECT_EQ(result.out, "") << "no final screen";
        EXPECT_EQ(result.err, "froze: ended by " + std::string(c.name) + "\n");
        const std::string lines = readWholeFile(trace);
        // What was in the file before the signal must remain as its beginning; the ending only
        // appends.
        EXPECT_EQ(lines.substr(0, sofar.size()), sofar);
        // The trace records the shell's convention of 128 plus the signal number: 130 for SIGINT
        // (2), 143 for SIGTERM (15), 129 for SIGHUP (1).
        EXPECT_EQ(traceEnd(lines), "end " + std::to_string(128 + c.signal) + " ended by " + c.name + "\n");
    }
}

TEST(HeadlessRun, WaitAdvancesProgramTimeFromTheStartClock) {
    const auto result = runFroze({"--headless", "--clock", "09:30:00.25", "--keys", "text wait:2.5 text"});
    EXPECT_EQ(result.status, 0) << result.err;
    const std::vector<ScreenDump> dumps = parseDumps(result.out);
    ASSERT_GE(dumps.size(), 2u);
    EXPECT_NEAR(dumps[0].time, 9 * 3600 + 30 * 60 + 0.25, 0.005);
    const double waited = dumps[1].time - dumps[0].time;
    EXPECT_GE(waited, 2.5 - 0.005);
    // The wait may run over by up to 1/70 s, about 0.014, but not fall short; with the 0.005 of
    // tolerance, 2.495 to about 2.519 passes.
    EXPECT_LE(waited, 2.5 + 1.0 / 70 + 0.005);
}

TEST(HeadlessRun, ShotWritesThePngOfTheUnscaledScreen) {
    const auto png = scratchFile("menu.png");
    const auto result = runFroze({"--headless", "--keys", std::string(toMainMenu) + "shot:" + png.string()});
    EXPECT_EQ(result.status, 0) << result.err;
    const std::string bytes = readWholeFile(png);
    // Enough for the 8-byte signature, the first chunk's length and type, and the width and height
    // at offsets 16 and 20.
    ASSERT_GE(bytes.size(), 24u);
    EXPECT_EQ(bytes.substr(0, 8), "\x89PNG\r\n\x1a\n");
    EXPECT_EQ(bytes.substr(12, 4), "IHDR");
    const auto bigEndian = [&](std::size_t at) {
        std::uint32_t value = 0;
        // The cast keeps bytes from 0x80 up from turning negative where char is signed. A width of
        // 640 is stored as 00 00 02 80: 2 << 8 | 0x80 gives 640, while a sign-extended 0x80 would
        // spoil the higher bits.
        for (std::size_t i = 0; i < 4; ++i) value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
        return value;
    };
    EXPECT_EQ(bigEndian(16), 640u);
    EXPECT_EQ(bigEndian(20), 480u);
}

TEST(HeadlessRun, StandardInputScriptDrivesTheProgramTokenByToken) {
    RunningProgram froze(FROZE_EXECUTABLE, {"--headless", "--keys", "@-"}, FROZE_GAME_DIR);
    froze.write("1\nspace\ntext\n");
    // The next keys are sent only after this dump has arrived, so the program must act on each
    // token and pass its output on without waiting for the script's end.
    const std::vector<ScreenDump> menu = parseDumps(froze.readDump(10));
    ASSERT_EQ(menu.size(), 1u);
    EXPECT_EQ(cellsAt(menu[0], 22, 33, 15), "Enter to Select");

    froze.write("up\nattrs\n");
    const std::vector<ScreenDump> afterUp = parseDumps(froze.readDump(10));
    ASSERT_EQ(afterUp.size(), 1u);
    EXPECT_EQ(cellsAt(afterUp[0], 26, 33, 6), "0f0f0f0f0f0f");

    froze.write("enter\n");
    const auto result = froze.finish();
    EXPECT_EQ(result.status, 0) << result.err;
    const std::vector<ScreenDump> final = parseDumps(result.out);
    // Enter on the last item leaves the program, and the two final dumps are all that is still
    // unread.
    ASSERT_EQ(final.size(), 2u);
    EXPECT_EQ(final[0].mode, 0);
}

TEST(HeadlessRun, AStandardInputThatCannotBeReadIsNoScriptThatEnded) {
    // A folder can be opened for reading, but read() on it fails. Taken for the end of the script,
    // that would give status 0 and a final screen.
    const auto result = runFrozeAfter("", "0</", {"--headless", "--keys", "@-"});
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.err, "froze: cannot read the key script from standard input: Is a directory\n");
}

TEST(HeadlessRun, BadTokenOnStandardInputIsABadCommandLineWhenRead) {
    const auto result = runFroze({"--headless", "--keys", "@-"}, "1 space text nonsense up");
    EXPECT_EQ(result.status, 2);
    // Tokens from standard input are checked as they are read, so the text before the bad one has
    // already been printed. The same mistake in a --keys argument is refused with no output at
    // all.
    EXPECT_EQ(parseDumps(result.out).size(), 1u);
    EXPECT_EQ(lineCount(result.err), 1) << result.err;
    EXPECT_NE(result.err.find("'nonsense'"), std::string::npos) << result.err;
}

}  // namespace
}  // namespace froze
