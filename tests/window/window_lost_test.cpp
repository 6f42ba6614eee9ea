// A window taken away by someone else ends the program as a close does. Needs Xvfb; skipped
// where there is none.
#include <gtest/gtest.h>
// After GoogleTest: Xlib's macros (None, Bool) would clash with its names.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>

#include "support/run_froze.h"

namespace froze {
namespace {

constexpr const char* xvfb = "/usr/bin/Xvfb";

// An X server of its own for the test, on a display number it picks itself.
class VirtualScreen {
public:
    // Starts Xvfb in a child process and learns its display number through a pipe: -displayfd
    // makes the server write the number and a newline once it is ready. On failure name_ stays
    // empty, which the test checks.
    VirtualScreen() {
        int ready[2];
        if (pipe(ready) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
            close(ready[0]);
            const int quiet = open("/dev/null", O_WRONLY);
            if (quiet >= 0) dup2(quiet, 2);
            const std::string fd = std::to_string(ready[1]);
            execl(xvfb, xvfb, "-displayfd", fd.c_str(), "-screen", "0", "800x600x24", "-nolisten", "tcp",
                  static_cast<char*>(nullptr));
            // Reached only when execl fails. _exit leaves without running the exit handlers copied
            // from the test process, and the closing pipe then ends the parent's read.
            _exit(127);
        }
        // The parent has to drop its own write end; otherwise a server that dies without writing
        // would leave the read below waiting forever.
        close(ready[1]);
        std::string number;
        char c = 0;
        while (read(ready[0], &c, 1) == 1 && c != '\n') number += c;
        close(ready[0]);
        // The digits "99" become the display name ":99".
        if (!number.empty()) name_ = ":" + number;
    }
    ~VirtualScreen() {
        // With no child pid_ is -1, and kill(-1) would signal every process the user may signal.
        if (pid_ <= 0) return;
        kill(pid_, SIGTERM);
        // Collects the ended server, so that no zombie is left and it is gone before the next case
        // starts its own.
        waitpid(pid_, nullptr, 0);
    }
    const std::string& name() const { return name_; }

private:
    pid_t pid_ = -1;
    std::string name_;
};

// The game's top-level window, once it is there.
std::optional<Window> findGameWindow(Display* display) {
    // 200 tries 50 ms apart give the window about ten seconds to appear.
    for (int attempt = 0; attempt < 200; ++attempt) {
        Window root = 0, parent = 0, *children = nullptr;
        unsigned count = 0;
        std::optional<Window> found;
        if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count) != 0) {
            for (unsigned i = 0; i < count && !found; ++i) {
                char* name = nullptr;
                if (XFetchName(display, children[i], &name) != 0 && name != nullptr) {
                    if (std::string(name) == "TundRalia FroZe") found = children[i];
                    // Xlib allocated the name, so it is freed on a match as well as on a miss; the
                    // same goes for the child list below.
                    XFree(name);
                }
            }
            if (children != nullptr) XFree(children);
        }
        if (found) return found;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return std::nullopt;
}

std::string lastLine(const std::filesystem::path& path) {
    std::ifstream file(path);
    std::string line, last;
    while (std::getline(file, line)) last = line;
    // A newline at the file's end does not count as another, empty line. A missing or empty file
    // gives "".
    return last;
}

// Each case gets a fresh X server and a fresh game, takes the window away through a second
// connection, and then checks the exit status, the error output and the trace's last line.
TEST(WindowLostTest, DestroyedWindowOrBrokenConnectionEndsAsACloseDoes) {
    if (access(xvfb, X_OK) != 0) GTEST_SKIP() << "no Xvfb to open a window on";
    struct Case {
        const char* name;
        void (*takeAway)(Display*, Window);
    };
    const Case cases[] = {
        {"window destroyed by another client", [](Display* display, Window window) { XDestroyWindow(display, window); }},
        {"connection killed", [](Display* display, Window window) { XKillClient(display, window); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VirtualScreen screen;
        ASSERT_FALSE(screen.name().empty()) << "Xvfb did not start";
        // Set before the game is started; the 1 replaces a display that the tester's own session
        // may have set.
        setenv("DISPLAY", screen.name().c_str(), 1);
        // A program whose window was taken away leaves SDL's video as it is, on purpose.
        setenv("ASAN_OPTIONS", "detect_leaks=0", 0);
        Display* display = XOpenDisplay(screen.name().c_str());
        ASSERT_NE(display, nullptr);

        // mkdtemp writes the chosen name over the X's, so this must be a modifiable array.
        char folderTemplate[] = "/tmp/froze-window-XXXXXX";
        ASSERT_NE(mkdtemp(folderTemplate), nullptr);
        const std::filesystem::path folder(folderTemplate);
        const std::filesystem::path trace = folder / "trace.txt";
        // The practice game, in the middle of its pauses.
        testing::RunningProgram game(FROZE_EXECUTABLE,
                                     {"--trace", trace.string(), "--keys", "5 space down enter enter wait:60"},
                                     FROZE_GAME_DIR);
        const std::optional<Window> window = findGameWindow(display);
        ASSERT_TRUE(window.has_value()) << "the game's window did not appear";
        std::this_thread::sleep_for(std::chrono::seconds(2));
        c.takeAway(display, *window);
        // Xlib buffers requests. XSync sends them and waits until the server has handled them, so
        // the window is really gone before the wait for the game begins.
        XSync(display, False);
        const testing::RunResult result = game.finish(20);
        XCloseDisplay(display);

        // Xlib's default handlers print "X Error" or "X connection" and exit with status 1, so
        // these three checks show that neither of them ended the game.
        EXPECT_EQ(result.status, 0) << result.err;
        EXPECT_EQ(result.err.find("X Error"), std::string::npos) << result.err;
        EXPECT_EQ(result.err.find("X connection"), std::string::npos) << result.err;
        const std::string end = lastLine(trace);
        EXPECT_NE(end.find(" end 0"), std::string::npos) << end;
        std::filesystem::remove_all(folder);
    }
}

}  // namespace
}  // namespace froze
