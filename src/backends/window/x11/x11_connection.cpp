/*
 * Looks at the window's X connection without taking events from it: at Xlib's queue, or at the
 * socket with or without a wait. Off X11 the display stays null, so exists() has to be checked
 * before holdsReadEvents().
 */
#include "backends/window/x11/x11_connection.h"

#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <poll.h>

#include <cmath>
#include <ctime>

namespace froze {

namespace {

timespec durationOf(double seconds) {
    // Rounds up so that a wait does not end just short of its deadline. 1.25 seconds become 1 s
    // and 250000000 ns.
    const double nanoseconds = std::ceil(seconds * 1e9);
    timespec duration{};
    duration.tv_sec = static_cast<time_t>(nanoseconds / 1e9);
    duration.tv_nsec = static_cast<long>(nanoseconds - static_cast<double>(duration.tv_sec) * 1e9);
    return duration;
}

}  // namespace

X11Connection::X11Connection(SDL_Window* window) {
    SDL_SysWMinfo info;
    // SDL reads this version to know which layout of the struct the caller has.
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
    display_ = info.info.x11.display;
    descriptor_ = ConnectionNumber(info.info.x11.display);
}

bool X11Connection::holdsReadEvents() const {
    return XEventsQueued(static_cast<Display*>(display_), QueuedAlready) > 0;
}

bool X11Connection::hasNews() const {
    pollfd connection{descriptor_, POLLIN, 0};
    // A hang-up or a failed poll is nonzero too, and so counts as news.
    return poll(&connection, 1, 0) != 0;
}

bool X11Connection::waitForNews(double seconds) const {
    pollfd connection{descriptor_, POLLIN, 0};
    const timespec timeout = durationOf(seconds);
    return ppoll(&connection, 1, &timeout, nullptr) != 0;
}

}  // namespace froze
