// From the command of the game's menu entry to its first frame, seen from outside as a player's
// desktop starts it: desktop_start [DESKTOP_FILE]. Runs the entry's Exec line 5 times under the X
// server in DISPLAY and watches, through the X server, for the first pixel that is not black in
// the game's window.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "bench_support.h"

namespace {

constexpr double giveUpAfter = 10.0;

// The Exec line's words, field codes such as %U left out.
std::vector<std::string> execWords(const std::string& desktopFile) {
    std::ifstream in(desktopFile);
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("Exec=", 0) != 0) continue;
        std::istringstream words(line.substr(5));
        std::vector<std::string> result;
        for (std::string word; words >> word;)
            if (word.size() != 2 || word[0] != '%') result.push_back(word);
        return result;
    }
    return {};
}

int ignoreXErrors(Display*, XErrorEvent*) { return 0; }

std::optional<long> windowPid(Display* display, Window window) {
    static const Atom pidAtom = XInternAtom(display, "_NET_WM_PID", True);
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (pidAtom == None || XGetWindowProperty(display, window, pidAtom, 0, 1, False, XA_CARDINAL, &type, &format,
                                              &count, &after, &data) != Success)
        return std::nullopt;
    std::optional<long> pid;
    if (data && count == 1 && format == 32) pid = *reinterpret_cast<long*>(data);
    if (data) XFree(data);
    return pid;
}

// The window that process `pid` opened, below `root` (window managers put it in a frame).
std::optional<Window> findWindow(Display* display, Window root, pid_t pid) {
    Window parent = 0, rootReturn = 0, *children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display, root, &rootReturn, &parent, &children, &count)) return std::nullopt;
    std::optional<Window> found;
    for (unsigned int i = 0; i < count && !found; ++i) {
        if (windowPid(display, children[i]) == pid)
            found = children[i];
        else
            found = findWindow(display, children[i], pid);
    }
    if (children) XFree(children);
    return found;
}

bool showsAnything(Display* display, Window window) {
    XWindowAttributes attributes{};
    if (!XGetWindowAttributes(display, window, &attributes) || attributes.map_state != IsViewable) return false;
    XImage* image = XGetImage(display, window, 0, 0, static_cast<unsigned>(attributes.width),
                              static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
    if (!image) return false;
    bool lit = false;
    for (int y = 0; y < image->height && !lit; y += 2)
        for (int x = 0; x < image->width && !lit; ++x) lit = XGetPixel(image, x, y) != 0;
    XDestroyImage(image);
    return lit;
}

// Milliseconds from the start of the command to its first lit frame; nothing when none came.
std::optional<double> oneRun(Display* display, const std::vector<std::string>& command) {
    std::vector<char*> argv;
    for (const std::string& word : command) argv.push_back(const_cast<char*>(word.c_str()));
    argv.push_back(nullptr);
    const double started = froze::bench::monotonicSeconds();
    const pid_t child = fork();
    if (child == 0) {
        execvp(argv[0], argv.data());
        _exit(127);
    }
    std::optional<double> milliseconds;
    std::optional<Window> window;
    while (froze::bench::monotonicSeconds() - started < giveUpAfter) {
        if (!window) window = findWindow(display, DefaultRootWindow(display), child);
        if (window && showsAnything(display, *window)) {
            milliseconds = (froze::bench::monotonicSeconds() - started) * 1000.0;
            break;
        }
        if (waitpid(child, nullptr, WNOHANG) == child) return std::nullopt;
        usleep(500);
    }
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    return milliseconds;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string desktopFile = argc > 1 ? argv[1] : "/usr/share/applications/org.tundralia.froze.desktop";
    const std::vector<std::string> command = execWords(desktopFile);
    if (command.empty()) {
        std::fprintf(stderr, "desktop_start: no Exec line in %s\n", desktopFile.c_str());
        return 1;
    }
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "desktop_start: no X display (run it under xvfb-run)\n");
        return 1;
    }
    XSetErrorHandler(ignoreXErrors);  // a window may go away between the query and the read
    std::printf("command: %s\n", command.front().c_str());
    constexpr int runs = 5;
    std::vector<double> milliseconds;
    for (int run = 0; run < runs; ++run) {
        const std::optional<double> result = oneRun(display, command);
        if (!result) {
            std::fprintf(stderr, "desktop_start: run %d showed no frame\n", run + 1);
            return 1;
        }
        milliseconds.push_back(*result);
        std::printf("run %d: %.1f ms\n", run + 1, *result);
    }
    std::printf("menu entry's command to first frame: median %.1f ms, worst %.1f ms\n",
                froze::bench::median(milliseconds), *std::max_element(milliseconds.begin(), milliseconds.end()));
    XCloseDisplay(display);
    return 0;
}
