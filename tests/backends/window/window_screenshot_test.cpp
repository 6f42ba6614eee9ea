// The screenshot keys, typed as real keys through the X server (xdotool) into the focused window
// under a window manager (openbox), save PNGs into the player's pictures folder under names of
// the date and time, never over another file, and never reach the game. Needs Xvfb, openbox and
// xdotool; skipped where one is missing.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "backends/window/window_screenshot.h"
#include "machine/screen.h"
#include "support/run_froze.h"
#include "support/temp_folder.h"
#include "window_fixture.h"

namespace froze {
namespace {

constexpr const char* xdotoolPath = "/usr/bin/xdotool";

std::vector<std::filesystem::path> filesIn(const std::filesystem::path& folder) {
    std::vector<std::filesystem::path> files;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) files.push_back(entry.path());
    return files;
}

// Waits, a minute at most, until the trace has `line`: empty when it came.
std::string traceHas(const std::string& trace, const std::string& line) {
    return testing::waitFor("'" + line + "' in the trace",
                            [&] { return testing::readWholeFile(trace).find(line) != std::string::npos; });
}

testing::RunResult xdotool(const std::vector<std::string>& arguments) {
    return testing::runExecutable(xdotoolPath, arguments, "", "/", 30);
}

TEST(WindowScreenshotTest, NamesCarryTheDateAndTimeAndNeverTakeAnExistingFile) {
    const testing::TempFolder folder("screenshot-names");
    std::tm time{};
    time.tm_year = 2027 - 1900;
    time.tm_mon = 0;
    time.tm_mday = 3;
    time.tm_hour = 2;
    time.tm_min = 15;
    const std::vector<std::string> expected{"froze-2027-01-03-021500.png", "froze-2027-01-03-021500-2.png",
                                            "froze-2027-01-03-021500-3.png"};
    for (const std::string& name : expected) {
        const std::optional<std::filesystem::path> path = freeScreenshotPath(folder.path(), time);
        ASSERT_TRUE(path);
        EXPECT_EQ(path->filename().string(), name);
        folder.write(path->filename().string(), "taken");
    }
    // A dangling link is a name taken too: writing through it would make a file elsewhere.
    std::filesystem::create_symlink(folder / "nowhere", folder / "froze-2027-01-03-021500-4.png");
    EXPECT_EQ(freeScreenshotPath(folder.path(), time)->filename().string(), "froze-2027-01-03-021500-5.png");
}

TEST(WindowScreenshotTest, TheFolderIsMadeWhenMissingAndAFailureIsSaid) {
    const testing::TempFolder folder("screenshot-saving");
    Screen screen;
    screen.setMode(12);
    screen.plotPixel(3, 2, 9);
    const std::filesystem::path shots = folder.path() / "Pictures" / "froze";
    const std::string note = saveWindowScreenshot(screen, shots);
    ASSERT_EQ(filesIn(shots).size(), 1u) << note;
    EXPECT_EQ(note, "saved " + filesIn(shots)[0].filename().string());

    // A file where the folder should be: nothing is saved, and the window and standard error say so.
    folder.write("taken", "");
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(saveWindowScreenshot(screen, folder.path() / "taken" / "froze"), "screenshot not saved");
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(
        said.rfind("froze: cannot save a screenshot in '" + (folder.path() / "taken" / "froze").string() + "'", 0), 0u)
        << said;

    // A name that holds a line feed or a terminal's escape shows them escaped, in one line.
    ::testing::internal::CaptureStderr();
    saveWindowScreenshot(screen, folder.path() / "taken" / "a\nfroze: forged\x1b[2J");
    const std::string hostile = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(hostile.rfind("froze: cannot save a screenshot in '" + (folder.path() / "taken").string() +
                                "/a\\x0afroze: forged\\x1b[2J' (",
                            0),
              0u)
        << hostile;
    EXPECT_EQ(hostile.find('\n'), hostile.size() - 1) << hostile;
}

class WindowScreenshotDesktopTest : public testing::WindowTest {
protected:
    void typeScreenshotKeys(const std::string& label, const std::string& bindings,
                            const std::vector<std::string>& typed, std::size_t saved);
};

// One desktop: openbox with `bindings`, the game in its window, and the keys `typed` between a
// digit and a space; `saved` is how many screenshots they make.
void WindowScreenshotDesktopTest::typeScreenshotKeys(const std::string& label, const std::string& bindings,
                                                     const std::vector<std::string>& typed, std::size_t saved) {
    testing::VirtualScreen& desktop = addScreen();
    ASSERT_NE(desktop.display(), nullptr);
    // In the fixture's folder, which outlives the window manager: it writes into the home folder
    // as it ends.
    const std::filesystem::path files = folder().path() / label;
    const std::filesystem::path home = files / "home";
    std::filesystem::create_directories(home / "config");
    const std::string openboxConfig = folder().write(
        label + "/openbox.xml",
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<openbox_config xmlns=\"http://openbox.org/3.4/rc\">\n"
        "<keyboard><keybind key=\"A-F4\"><action name=\"Close\"/></keybind>" +
            bindings + "</keyboard>\n</openbox_config>\n");
    ASSERT_EQ(desktop.startWindowManager(openboxConfig), "");

    // The player's pictures folder is another than ~/Pictures, and has no froze folder yet.
    folder().write(label + "/home/config/user-dirs.dirs",
                   "XDG_DESKTOP_DIR=\"$HOME/Desktop\"\nXDG_PICTURES_DIR=\"$HOME/Bilder\"\n");
    setenv("HOME", home.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (home / "config").c_str(), 1);
    const std::filesystem::path shots = home / "Bilder" / "froze";

    const std::string trace = folder() / (label + ".trace");
    keepEvidence(desktop, trace, label);
    testing::RunningProgram froze(FROZE_EXECUTABLE, {"--settings", (files / "froze.ini").string(), "--trace", trace},
                                  files.string());
    // Under a window manager the game's window is no child of the root: xdotool finds it by name.
    const testing::RunResult found = xdotool({"search", "--sync", "--name", "TundRalia FroZe"});
    ASSERT_EQ(found.status, 0) << "no game window";
    const std::string id = found.out.substr(0, found.out.find('\n'));
    ASSERT_EQ(xdotool({"windowactivate", "--sync", id}).status, 0) << "the game window never got the focus";

    ASSERT_EQ(xdotool({"key", "1"}).status, 0);
    ASSERT_EQ(traceHas(trace, " key 1\n"), "") << "the game never saw the first key";
    // The window handles its keys in order, and saves a shot at once: when the game has the
    // space, every shot the keys before it make is there.
    for (const std::string& key : typed) ASSERT_EQ(xdotool({"key", key}).status, 0) << key;
    ASSERT_EQ(xdotool({"key", "space"}).status, 0);
    ASSERT_EQ(traceHas(trace, " key space\n"), "") << "the game never saw the key after the screenshots";
    EXPECT_EQ(filesIn(shots).size(), saved) << shots;

    froze.sendSignal(SIGTERM);
    const testing::RunResult end = froze.finish(30);
    EXPECT_EQ(end.err.find("screenshot"), std::string::npos) << end.err;
    std::istringstream lines(testing::readWholeFile(trace));
    int keys = 0;
    for (std::string line; std::getline(lines, line);)
        if (line.find(" key ") != std::string::npos) ++keys;
    EXPECT_EQ(keys, 2) << "a screenshot key reached the game:\n" << testing::readWholeFile(trace);
    const std::regex name(R"(froze-\d{4}-\d\d-\d\d-\d{6}(-\d+)?\.png)");
    for (const std::filesystem::path& shot : filesIn(shots)) {
        EXPECT_TRUE(std::regex_match(shot.filename().string(), name)) << shot;
        EXPECT_EQ(testing::readWholeFile(shot.string()).substr(0, 8), "\x89PNG\r\n\x1a\n") << shot;
    }
}

TEST_F(WindowScreenshotDesktopTest, RealScreenshotKeysSaveIntoThePicturesFolderAndNeverReachTheGame) {
    for (const char* tool : {testing::openboxPath, xdotoolPath})
        if (access(tool, X_OK) != 0) GTEST_SKIP() << "no " << tool;
    {
        SCOPED_TRACE("a desktop that leaves PrintScreen to the focused window");
        typeScreenshotKeys("print-free", "", {"Print", "F12"}, 2);
    }
    {
        // As Debian's own openbox setup does, for a screenshot tool of its own: the window never
        // sees PrintScreen, and F12 saves.
        SCOPED_TRACE("a desktop that keeps PrintScreen");
        typeScreenshotKeys("print-kept",
                           "<keybind key=\"Print\"><action name=\"Execute\"><command>true</command></action></keybind>",
                           {"Print", "F12"}, 1);
    }
}

}  // namespace
}  // namespace froze
