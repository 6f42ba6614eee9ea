#include "backends/window/window_events.h"

#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <poll.h>

#include <algorithm>
#include <cmath>
#include <ctime>

#include "backends/window/x11_watch.h"
#include "host/clock.h"

namespace froze {

namespace {

// The last stretch of a precise sleep, and of every sleep through SDL, whose waits count whole
// milliseconds.
constexpr double preciseStretch = 0.0015;
// The kernel may end a sleep on a descriptor late by a thousandth of its length, or by the
// timer slack (50 us) when that is more: a long sleep goes in pieces whose lateness is the slack.
constexpr double longestSleep = 0.05;

timespec durationOf(double seconds) {
    const double nanoseconds = std::ceil(seconds * 1e9);
    timespec duration{};
    duration.tv_sec = static_cast<time_t>(nanoseconds / 1e9);
    duration.tv_nsec = static_cast<long>(nanoseconds - static_cast<double>(duration.tv_sec) * 1e9);
    return duration;
}

}  // namespace

WindowEvents::WindowEvents(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
    display_ = info.info.x11.display;
    connection_ = ConnectionNumber(info.info.x11.display);
}

void WindowEvents::pumpNow(double now) {
    SDL_PumpEvents();
    lastPump_ = now;
}

void WindowEvents::pump() {
    const double now = monotonicSeconds();
    if (now - lastPump_ >= upkeepInterval) {
        lastLook_ = now;
        pumpNow(now);
        return;
    }
    if (now - lastLook_ < pumpInterval) return;
    lastLook_ = now;
    // A lost connection is left to SDL, which finds it dead at every call.
    if (display_ == nullptr || X11Watch::windowLost() ||
        XEventsQueued(static_cast<Display*>(display_), QueuedAlready) > 0) {
        pumpNow(now);
        return;
    }
    pollfd connection{connection_, POLLIN, 0};
    if (poll(&connection, 1, 0) != 0) pumpNow(now);
}

void WindowEvents::sleepUntil(double until, bool precise) {
    if (display_ == nullptr || X11Watch::windowLost()) {
        sleepThroughSdl(until);
    } else if (!precise) {
        sleepOnConnection(until);
    } else if (until - monotonicSeconds() > preciseStretch) {
        sleepOnConnection(until - preciseStretch);
    } else {
        sleepUntilMonotonic(until);
    }
}

void WindowEvents::sleepOnConnection(double until) {
    // Events that SDL queued itself, while others were handled, are news already.
    if (SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT)) return;
    const double left = until - monotonicSeconds();
    if (left <= 0.0) return;
    bool news = XEventsQueued(static_cast<Display*>(display_), QueuedAlready) > 0;
    if (!news) {
        pollfd connection{connection_, POLLIN, 0};
        const timespec timeout = durationOf(std::min(left, longestSleep));
        // A signal that cuts the sleep short counts as news: SDL turns those it catches into events.
        news = ppoll(&connection, 1, &timeout, nullptr) != 0;
    }
    // SDL's upkeep waits for the next pump: at a deadline it would make the pause late.
    const double now = monotonicSeconds();
    lastLook_ = now;
    if (news) pumpNow(now);
}

void WindowEvents::sleepThroughSdl(double until) {
    const int timeoutMs = static_cast<int>((until - monotonicSeconds() - preciseStretch) * 1000.0);
    if (timeoutMs >= 1) {
        SDL_WaitEventTimeout(nullptr, timeoutMs);
        lastLook_ = lastPump_ = monotonicSeconds();
        return;
    }
    sleepUntilMonotonic(until);
}

}  // namespace froze
