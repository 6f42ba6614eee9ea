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
    testing::RunResult run(const std::vector<std::string>& arguments) const {
        return runExecutable(FROZE_EXECUTABLE, arguments, "", folder().string());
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
