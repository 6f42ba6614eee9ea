#include "backends/window/x11/x11_watch.h"

#include <SDL_syswm.h>
#include <X11/Xlib.h>

#include <atomic>

namespace froze {

namespace {

// Xlib calls its handlers with no context of ours, so what they learn lives here, one window a
// process.
struct Watched {
    Display* display = nullptr;
    Window window = 0;
    std::atomic<bool> destroyed{false};
    std::atomic<bool> disconnected{false};
};

Watched watched;

// Errors about the window mean that it is gone; any other error is about a request that failed
// with no effect on the game, and is not worth a word to the player.
int takeError(Display*, XErrorEvent* error) {
    if (error->resourceid == watched.window && (error->error_code == BadWindow || error->error_code == BadDrawable))
        watched.destroyed = true;
    return 0;
}

int takeIoError(Display*) {
    watched.disconnected = true;
    return 0;
}

// Returning, instead of exiting, leaves the display dead: Xlib then does nothing with it.
void stayAfterIoError(Display*, void*) { watched.disconnected = true; }

}  // namespace

void X11Watch::takeErrors() {
    XSetErrorHandler(takeError);
    XSetIOErrorHandler(takeIoError);
}

void X11Watch::watch(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
    watched.display = info.info.x11.display;
    watched.window = info.info.x11.window;
    XSetIOErrorExitHandler(watched.display, stayAfterIoError, nullptr);
    SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
}

void X11Watch::handle(const SDL_Event& event) {
    if (event.type != SDL_SYSWMEVENT || event.syswm.msg == nullptr || event.syswm.msg->subsystem != SDL_SYSWM_X11)
        return;
    const XEvent& x = event.syswm.msg->msg.x11.event;
    if (x.type == DestroyNotify && x.xdestroywindow.window == watched.window) watched.destroyed = true;
}

bool X11Watch::windowLost() { return watched.destroyed || watched.disconnected; }

}  // namespace froze
