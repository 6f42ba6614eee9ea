// The files a run writes: where they may not go, what a failure to open one does, and how a
// failure to write one is told.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "support/full_device.h"
#include "support/run_froze.h"
#include "support/temp_folder.h"

namespace froze {
namespace {

namespace fs = std::filesystem;
using testing::readWholeFile;
using testing::runExecutable;
using testing::TempFolder;

// Every name in a folder (links not followed) with where it leads or the size and a hash of
// what it holds.
std::map<std::string, std::string> contentsOf(const fs::path& folder) {
    std::map<std::string, std::string> contents;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        const std::string bytes = entry.is_symlink() ? std::string() : readWholeFile(entry.path());
        contents[name] = entry.is_symlink() ? "-> " + fs::read_symlink(entry.path()).string()
                                            : std::to_string(bytes.size()) + " bytes, hash " +
                                                  std::to_string(std::hash<std::string>{}(bytes));
    }
    return contents;
}

int lineCount(const std::string& text) { return static_cast<int>(std::count(text.begin(), text.end(), '\n')); }

// A folder with the game's files, a record of a short session, a key script and a link to a
// file that is not there yet; froze runs in it.
class OutputsTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* name : {"froze.bmp", "win.bmp", "froze.qvx"})
            fs::copy_file(fs::path(FROZE_GAME_DIR) / name, folder() / name);
        std::ofstream(folder() / "k.txt") << "1 space\n";
        ASSERT_EQ(run({"--headless", "--keys", "1 space", "--record", "v.record"}).status, 0);
        fs::create_symlink("later.txt", folder() / "L");
    }

    fs::path folder() const { return scratch.path(); }
    // Through the shell, with standard input read from the folder's `file`.
    testing::RunResult runWithInputFrom(const std::string& file, const std::vector<std::string>& arguments) const {
        std::vector<std::string> shell{"-c", "exec \"$0\" \"$@\" < '" + file + "'", FROZE_EXECUTABLE};
        shell.insert(shell.end(), arguments.begin(), arguments.end());
        return runExecutable("/bin/sh", shell, "", folder().string());
    }
    // Through the shell, with standard output written to the folder's `file`.
    testing::RunResult runWithOutputTo(const std::string& file, const std::vector<std::string>& arguments,
                                       const std::string& input = {}) const {
        std::vector<std::string> shell{"-c", "exec \"$0\" \"$@\" > '" + file + "'", FROZE_EXECUTABLE};
        shell.insert(shell.end(), arguments.begin(), arguments.end());
        return runExecutable("/bin/sh", shell, input, folder().string());
    }
    testing::RunResult run(const std::vector<std::string>& arguments, const std::string& input = {}) const {
        return runExecutable(FROZE_EXECUTABLE, arguments, input, folder().string());
    }

    TempFolder scratch{"outputs"};
};

TEST_F(OutputsTest, AnOutputOverAnInputOrAnotherOutputIsRefusedAndNothingIsTouched) {
    struct Case {
        std::vector<std::string> arguments;
        const char* named;
        const char* standardInput = nullptr;  // a file of the folder
    };
    const Case cases[] = {
        {{"--record", "froze.bmp", "--data", "."}, "the game's file 'froze.bmp'"},
        {{"--trace", "win.bmp"}, "the game's file 'win.bmp'"},
        {{"--wav", "./froze.qvx"}, "the game's file 'froze.qvx'"},
        {{"--replay", "v.record", "--trace", "v.record"}, "--replay 'v.record'"},
        {{"--keys", "@k.txt", "--record", "k.txt"}, "--keys @k.txt"},
        {{"--replay", "v.record", "--keys", "shot:v.record"}, "'shot:v.record'"},
        {{"--keys", "@-", "--record", "k.txt"}, "the key script on standard input", "k.txt"},
        {{"--record", "X", "--trace", "X"}, "--record 'X'"},
        {{"--trace", "L", "--wav", "later.txt"}, "--trace 'L'"},
        {{"--keys", "1 shot:../" + folder().filename().string() + "/t.png", "--trace", "t.png"}, "--trace 't.png'"},
    };
    const std::map<std::string, std::string> before = contentsOf(folder());
    for (const Case& c : cases) {
        std::vector<std::string> arguments{"--headless"};
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
        SCOPED_TRACE(arguments[2]);
        const auto result = c.standardInput ? runWithInputFrom(c.standardInput, arguments) : run(arguments);
        EXPECT_EQ(result.status, 2);
        EXPECT_TRUE(result.out.empty()) << "no screen: the game does not start";
        EXPECT_EQ(lineCount(result.err), 1) << result.err;
        EXPECT_NE(result.err.find(c.named), std::string::npos) << result.err;
        EXPECT_EQ(contentsOf(folder()), before);
    }
}

// A shot: that the script reads while the game runs is checked when it comes, as the start checks
// the others: refused with status 2 and one line that names both, and nothing saved over the file.
TEST_F(OutputsTest, AShotReadWhileTheRunGoesIsRefusedOverAnInputOrAnOutput) {
    std::ofstream(folder() / "s.txt") << "1 space shot:s.txt q\n";
    struct Case {
        std::vector<std::string> arguments;
        std::string script;  // read from standard input
        const char* target;
        const char* named;
        const char* standardInput = nullptr;  // a file of the folder, in place of `script`
    };
    const Case cases[] = {
        {{"--data", "."}, "1 space shot:froze.bmp q", "froze.bmp", "the game's file 'froze.bmp'"},
        {{}, "1 space enter shot:froze.qvx", "froze.qvx", "the game's file 'froze.qvx'"},
        {{"--replay", "v.record"}, "shot:v.record", "v.record", "--replay 'v.record'"},
        {{}, "", "s.txt", "the key script on standard input", "s.txt"},
        {{"--trace", "t.txt"}, "1 space shot:t.txt", "t.txt", "--trace 't.txt'"},
        {{"--record", "r.rec"}, "1 space shot:./r.rec", "r.rec", "--record 'r.rec'"},
        {{"--wav", "w.wav"}, "1 space shot:w.wav", "w.wav", "--wav 'w.wav'"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> arguments{"--headless", "--keys", "@-"};
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
        SCOPED_TRACE(c.target);
        const std::string before = readWholeFile(folder() / c.target);
        const auto result = c.standardInput ? runWithInputFrom(c.standardInput, arguments) : run(arguments, c.script);
        EXPECT_EQ(result.status, 2);
        EXPECT_EQ(lineCount(result.err), 1) << result.err;
        EXPECT_NE(result.err.find("'shot:"), std::string::npos) << result.err;
        EXPECT_NE(result.err.find(c.named), std::string::npos) << result.err;
        const std::string after = readWholeFile(folder() / c.target);
        EXPECT_FALSE(after.starts_with("\x89PNG")) << "the shot was saved";
        // An input stays as it was; an output of the run holds what the run wrote to it.
        if (!before.empty()) {
            EXPECT_EQ(after, before);
        }
    }
}

// Standard output is an output when it is a file: the screen dumps go there.
TEST_F(OutputsTest, StandardOutputToAFileIsAnOutputOfTheRun) {
    struct Case {
        std::vector<std::string> arguments;
        std::string script;  // read from standard input, for a shot that comes while the run goes
    };
    const Case cases[] = {
        {{"--trace", "/dev/stdout", "--keys", "1 space"}, ""},  {{"--wav", "/dev/stdout", "--keys", "1 space"}, ""},
        {{"--record", "/dev/stdout", "--keys", "1 space"}, ""}, {{"--keys", "1 space shot:out.txt"}, ""},
        {{"--keys", "@-"}, "1 space shot:/dev/stdout"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> arguments{"--headless"};
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
        SCOPED_TRACE(arguments[1] + " " + arguments[2]);
        const auto result = runWithOutputTo("out.txt", arguments, c.script);
        EXPECT_EQ(result.status, 2);
        EXPECT_EQ(lineCount(result.err), 1) << result.err;
        EXPECT_NE(result.err.find("the screen dumps on standard output"), std::string::npos) << result.err;
        EXPECT_EQ(readWholeFile(folder() / "out.txt"), "") << "nothing was written to standard output";
    }
    const auto result = runWithOutputTo("out.txt", {"--headless", "--keys", "1 space", "--trace", "t.txt"});
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_TRUE(readWholeFile(folder() / "out.txt").starts_with("--- text 80x30")) << "the final screen";
}

TEST_F(OutputsTest, OutputsOfTheirOwnAndDevicesNamedTwiceAreNoClash) {
    const auto result = run({"--headless", "--keys", "1 space shot:a.png shot:a.png", "--trace", "L", "--record",
                             "/dev/null", "--wav", "/dev/null"});
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_NE(readWholeFile(folder() / "later.txt").find(" key space\n"), std::string::npos);
    EXPECT_TRUE(fs::exists(folder() / "a.png"));
}

// An output that cannot be opened is one that cannot be written, found before the run starts:
// a failure (status 1) that leaves nothing created, not even the file a dangling link leads to.
TEST_F(OutputsTest, AnOutputThatCannotBeOpenedIsAFailureAndAFailedStartCreatesNothing) {
    std::ofstream(folder() / "old.trace") << "a trace kept from before\n";
    const std::map<std::string, std::string> before = contentsOf(folder());
    const std::string missing = (folder() / "missing" / "file").string();
    const std::vector<std::string> cases[] = {
        {"--trace", missing},
        {"--trace", "L", "--record", missing},
        {"--trace", "new.trace", "--wav", missing},
        {"--trace", "old.trace", "--record", "L", "--wav", missing},
    };
    for (const std::vector<std::string>& c : cases) {
        std::vector<std::string> arguments{"--headless", "--keys", "1 space"};
        arguments.insert(arguments.end(), c.begin(), c.end());
        SCOPED_TRACE(c.size() / 2);
        const auto result = run(arguments);
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(lineCount(result.err), 1) << result.err;
        EXPECT_NE(result.err.find(missing), std::string::npos) << result.err;
        EXPECT_EQ(contentsOf(folder()), before);
    }
}

TEST_F(OutputsTest, AnOutputThatCannotBeWrittenIsToldOnceWithStatus1) {
    if (!testing::haveFullDevice()) GTEST_SKIP() << testing::noFullDevice;
    const std::pair<const char*, const char*> cases[] = {{"--trace", "the trace file"}, {"--record", "the record"}};
    for (const auto& [option, what] : cases) {
        SCOPED_TRACE(option);
        const auto result = run({"--headless", "--keys", "1 space", option, "/dev/full"});
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(result.err, "froze: cannot write " + std::string(what) + " '/dev/full': No space left on device\n");
    }
}

}  // namespace
}  // namespace froze
