#include "virtual_screen.h"

#include <X11/Xutil.h>
#include <signal.h>

#include <chrono>
#include <thread>

namespace froze::testing {

VirtualScreen::VirtualScreen(const std::string& size, const std::vector<std::string>& options) {
    std::vector<std::string> arguments{"-displayfd", "1", "-screen", "0", size, "-nolisten", "tcp"};
    arguments.insert(arguments.end(), options.begin(), options.end());
    server_.emplace(xvfbPath, arguments, "/");
    // The server writes its display number once it takes connections.
    std::string number = server_->readLines(1);
    while (!number.empty() && (number.back() == '\n' || number.back() == '\r')) number.pop_back();
    if (!number.empty()) name_ = ":" + number;
}

VirtualScreen::~VirtualScreen() {
    server_->sendSignal(SIGTERM);
    server_->finish(10);
}

std::optional<Window> findGameWindow(Display* display) {
    for (int attempt = 0; attempt < 200; ++attempt) {
        Window root = 0, parent = 0, *children = nullptr;
        unsigned count = 0;
        std::optional<Window> found;
        if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count) != 0) {
            for (unsigned i = 0; i < count && !found; ++i) {
                char* name = nullptr;
                if (XFetchName(display, children[i], &name) != 0 && name != nullptr) {
                    if (std::string(name) == "TundRalia FroZe") found = children[i];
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

void sendKey(Display* display, Window window, KeySym symbol) {
    XKeyEvent key{};
    key.display = display;
    key.window = window;
    key.root = DefaultRootWindow(display);
    key.time = CurrentTime;
    key.same_screen = True;
    key.keycode = XKeysymToKeycode(display, symbol);
    for (int type : {KeyPress, KeyRelease}) {
        key.type = type;
        XEvent event{};
        event.xkey = key;
        XSendEvent(display, window, True, KeyPressMask | KeyReleaseMask, &event);
    }
    XFlush(display);
}

}  // namespace froze::testing
