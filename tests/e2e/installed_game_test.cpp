/*
 * Runs the game as a child process from a scratch copy of its installed layout, to check which
 * folder it takes its files from and what it does when they are absent or empty. Each test builds
 * an InstalledGame, changes its folders as the case needs and starts the executable with a key
 * script from an unrelated working directory. The exit status, the error text and the screen dumps
 * parsed from the output are then compared with what is expected. Changes to the folders must come
 * before the start, because the game sees only what is on disk.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "screen_checks.h"
#include "support/run_froze.h"
#include "support/temp_folder.h"

namespace froze::e2e {
namespace {

namespace fs = std::filesystem;
using testing::cellsAt;
using testing::parseDumps;
using testing::runExecutable;
using testing::RunResult;
using testing::ScreenDump;

// A scratch prefix laid out as the game installs: the executable in games/, its files where the
// executable looks for them. Removed afterwards.
class InstalledGame {
public:
    // temp_ makes the folder and root_ then takes its path, so temp_ must stay declared before
    // root_. The directories come before the copies because copy_file creates no parent folders.
    explicit InstalledGame(const std::string& name) : temp_("installed-" + name), root_(temp_.path()) {
        // Open to every user, as an installed game is: a test runs it as another one too.
        fs::permissions(root_,
                        fs::perms::group_read | fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec,
                        fs::perm_options::add);
        fs::create_directories(prefix() / "games");
        fs::create_directories(files());
        fs::create_directories(elsewhere());
        fs::copy_file(FROZE_EXECUTABLE, executable());
        for (const char* file : {"froze.bmp", "win.bmp", "froze.qvx"})
            fs::copy_file(fs::path(FROZE_GAME_DIR) / file, files() / file);
    }
    ~InstalledGame() {
        // Tests may have deleted files() by now. The error_code overload lets that pass, where the
        // throwing one would end the whole test program from inside a destructor. This body runs
        // before temp_ is destroyed, so write permission is back by then.
        std::error_code ignored;
        // A read-only folder of the game's files would keep the folder from going.
        fs::permissions(files(), fs::perms::owner_all, fs::perm_options::add, ignored);
    }
    InstalledGame(const InstalledGame&) = delete;
    InstalledGame& operator=(const InstalledGame&) = delete;

    fs::path prefix() const { return root_ / "prefix"; }
    fs::path executable() const { return prefix() / "games" / "froze"; }
    // lexically_normal resolves any ".." in the text alone, so the path can be formed after the
    // folder is deleted and can be searched for in an error message.
    fs::path files() const { return (prefix() / "games" / FROZE_GAME_FILES_FROM_EXECUTABLE).lexically_normal(); }
    // An unrelated working directory.
    fs::path elsewhere() const { return root_ / "elsewhere"; }

    RunResult run(const fs::path& program, const std::vector<std::string>& arguments) const {
        return runExecutable(program.string(), arguments, "", elsewhere().string());
    }

private:
    // Must stay above root_, which is initialised from it.
    testing::TempFolder temp_;
    fs::path root_;
};

// An existing file is truncated first, so writing "" empties it. The temporary stream closes at
// the end of the statement, so the bytes are written before a game is started.
void writeFile(const fs::path& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

TEST(InstalledGame, FindsItsFilesFromAnyFolderAndLeavesTheWorkingDirectoryAlone) {
    const InstalledGame game("any_folder");
    // Empty files in the working directory are not the game's: they must stay.
    writeFile(game.elsewhere() / "froze.bmp", "");
    writeFile(game.elsewhere() / "froze.qvx", "");
    fs::create_directories(game.prefix() / "bin");
    fs::create_symlink(game.executable(), game.prefix() / "bin" / "froze");

    struct Start {
        const char* name;
        fs::path program;
    };
    // Both starts share one installation, so the checks after the first also show that it left
    // everything in place for the second.
    for (const Start& start :
         {Start{"executable", game.executable()}, Start{"link", game.prefix() / "bin" / "froze"}}) {
        SCOPED_TRACE(start.name);
        const RunResult result = game.run(start.program, {"--headless", "--keys", "1 space text attrs"});
        EXPECT_EQ(result.status, 0) << result.err;
        const std::vector<ScreenDump> dumps = parseDumps(result.out);
        // The script asks for one text and one attrs dump but four must come back; the first two
        // are the menu's.
        ASSERT_EQ(dumps.size(), 4u) << result.out;
        expectFreshMainMenu(dumps[0], dumps[1]);
        EXPECT_TRUE(fs::exists(game.elsewhere() / "froze.bmp"));
        EXPECT_TRUE(fs::exists(game.elsewhere() / "froze.qvx"));
    }
}

// "." is the working directory, which holds none of the game's files. The start must fail although
// the installed files are in place, so the option wins over the default folder.
TEST(InstalledGame, DataOptionStillChoosesTheFolder) {
    const InstalledGame game("data_option");
    const RunResult result = game.run(game.executable(), {"--headless", "--data", ".", "--keys", "1 space text"});
    EXPECT_EQ(result.status, 1) << result.err;
    const std::vector<ScreenDump> dumps = parseDumps(result.out);
    ASSERT_FALSE(dumps.empty()) << result.out;
    EXPECT_EQ(cellsAt(dumps[0], 1, 1, 15), "File not found!");
}

TEST(InstalledGame, ACopiedGameFolderReadsTheFilesBesideItsExecutable) {
    const InstalledGame game("copied_folder");
    const fs::path folder = game.prefix() / "portable";
    fs::create_directories(folder);
    fs::copy_file(game.executable(), folder / "froze");
    for (const char* file : {"froze.bmp", "win.bmp", "froze.qvx"}) fs::copy_file(game.files() / file, folder / file);
    // Only after the copies are made: with the installed files gone, a good start can have read
    // nothing but the files beside the copied executable.
    fs::remove_all(game.files());
    writeFile(game.elsewhere() / "froze.bmp", "");
    const RunResult result = game.run(folder / "froze", {"--headless", "--keys", "1 space text attrs"});
    EXPECT_EQ(result.status, 0) << result.err;
    const std::vector<ScreenDump> dumps = parseDumps(result.out);
    ASSERT_EQ(dumps.size(), 4u) << result.out;
    expectFreshMainMenu(dumps[0], dumps[1]);
    EXPECT_TRUE(fs::exists(game.elsewhere() / "froze.bmp"));
}

TEST(InstalledGame, WithoutItsFilesSaysWhereItLookedAndStartsNothing) {
    const InstalledGame game("no_files");
    fs::remove_all(game.files());
    const RunResult result = game.run(game.executable(), {"--headless", "--keys", "1 space text"});
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.err.find(game.files().string()), std::string::npos) << result.err;
    EXPECT_NE(result.err.find("--data"), std::string::npos) << result.err;
    // The failure comes before any screen is dumped.
    EXPECT_EQ(result.out, "");
}

// The installed folder is read-only, so an empty file found there cannot be removed. As root,
// permissions do not stop a removal: the game then runs as an unprivileged user.
TEST(InstalledGame, EmptyFileInAReadOnlyFolderEndsAsAMissingOneAndStays) {
    struct Case {
        const char* file;
        const char* keys;  // to where the game opens the file
    };
    for (const Case& c : {Case{"froze.bmp", "1 space text"}, Case{"froze.qvx", "1 space enter text"}}) {
        SCOPED_TRACE(c.file);
        // A new installation for each case, because the case empties a file and locks the folder.
        const InstalledGame game(std::string("read_only_") + c.file);
        writeFile(game.files() / c.file, "");
        // Deleting a file needs write permission on its folder, not on the file, so the folder is
        // what loses it. Read and search permission stay, so the game can still open the file.
        fs::permissions(game.files(), fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                        fs::perm_options::remove);
        std::string program = game.executable().string();
        std::vector<std::string> arguments{"--headless", "--trace", "trace.txt", "--keys", c.keys};
        // The command becomes setpriv, its options, the game's path, then the game's own
        // arguments. The path has to go into the list before program is overwritten. The skip
        // leaves the whole test, not just this case.
        if (geteuid() == 0) {
            const char* setpriv = "/usr/bin/setpriv";
            if (access(setpriv, X_OK) != 0) GTEST_SKIP() << "running as root and no setpriv to drop privileges";
            arguments.insert(arguments.begin(), {"--reuid=65534", "--regid=65534", "--clear-groups", program});
            program = setpriv;
            // The unprivileged game writes its trace here.
            fs::permissions(game.elsewhere(), fs::perms::all, fs::perm_options::add);
        }
        const RunResult result = runExecutable(program, arguments, "", game.elsewhere().string());
        EXPECT_EQ(result.status, 1) << result.err;
        EXPECT_EQ(result.err, "froze: File not found!\n") << "the screen's message, and no word of the delete";
        const std::vector<ScreenDump> dumps = parseDumps(result.out);
        ASSERT_EQ(dumps.size(), 2u) << result.out;
        // 15 characters of message and 65 blanks make the full 80 columns; with the blank rows 2
        // to 30 this covers the whole screen.
        EXPECT_EQ(cellsAt(dumps[0], 1, 1, 80), "File not found!" + std::string(65, ' '));
        for (int row = 2; row <= 30; ++row) EXPECT_EQ(cellsAt(dumps[0], row, 1, 80), std::string(80, ' ')) << row;
        EXPECT_TRUE(fs::exists(game.files() / c.file));

        std::ifstream trace(game.elsewhere() / "trace.txt");
        const std::string traced{std::istreambuf_iterator<char>(trace), {}};
        // The trace shows that the delete was tried, so the file is still there because the
        // removal failed and not because the game never attempted it.
        EXPECT_NE(traced.find(std::string(" delete ") + c.file + "\n"), std::string::npos) << traced;
        EXPECT_NE(traced.find(" end 1 File not found!\n"), std::string::npos) << traced;
    }
}

}  // namespace
}  // namespace froze::e2e
