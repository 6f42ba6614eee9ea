#include "backends/window/window_events.h"

#include <algorithm>

#include "backends/window/x11/x11_watch.h"
#include "host/clock.h"

namespace froze {

namespace {

// The last stretch of a precise sleep, and of every sleep through SDL, whose waits count whole
// milliseconds.
constexpr double preciseStretch = 0.0015;
// The kernel may end a sleep on a descriptor late by a thousandth of its length, or by the
// timer slack (50 us) when that is more: a long sleep goes in pieces whose lateness is the slack.
constexpr double longestSleep = 0.05;

}  // namespace

WindowEvents::WindowEvents(SDL_Window* window) : connection_(window) {}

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
    if (!connection_.exists() || X11Watch::windowLost() || connection_.holdsReadEvents()) {
        pumpNow(now);
        return;
    }
    if (connection_.hasNews()) pumpNow(now);
}

void WindowEvents::sleepUntil(double until, bool precise) {
    if (!connection_.exists() || X11Watch::windowLost()) {
        sleepThroughSdl(until);
    } else if (!precise) {
        // A late end costs nothing here, and a wake less is worth more.
        sleepOnConnection(until, upkeepInterval);
    } else if (until - monotonicSeconds() > preciseStretch) {
        sleepOnConnection(until - preciseStretch, longestSleep);
    } else {
        sleepUntilMonotonic(until);
    }
}

void WindowEvents::sleepOnConnection(double until, double longestPiece) {
    // Events that SDL queued itself, while others were handled, are news already.
    if (SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT)) return;
    const double left = until - monotonicSeconds();
    if (left <= 0.0) return;
    const bool news = connection_.holdsReadEvents() || connection_.waitForNews(std::min(left, longestPiece));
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
