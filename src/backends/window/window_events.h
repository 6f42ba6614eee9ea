#pragma once
#include <SDL.h>

#include "backends/window/x11/x11_connection.h"

namespace froze {

// Brings the window system's news into SDL's event queue, and sleeps until some comes. SDL's
// own pump asks the X connection some fifteen times a call, each a failed read when nothing
// came, while a game that waits for a key polls 70 times a second. On X11 this looks at the
// connection itself and pumps only when it has something (or Xlib holds events it has read
// already), and a sleep waits on the connection and the deadline in one call. Elsewhere it
// pumps at most every pumpInterval and waits through SDL.
class WindowEvents {
public:
    // A key waits no longer than this to be seen by a program that reads the keyboard without
    // waiting: looking costs a system call.
    static constexpr double pumpInterval = 0.002;
    // SDL's pump does work of its own on timers (deferred focus changes, keeping the screen saver
    // off, sending requests still buffered): it runs at least this often. As long as a still
    // screen's slack, so that a still window wakes at most a few times a second.
    static constexpr double upkeepInterval = 0.25;

    // Watches the connection of `window`'s display when it is on X11.
    explicit WindowEvents(SDL_Window* window);

    // Takes in whatever the window system has.
    void pump();
    // Sleeps until the window system has news or monotonicSeconds() reaches `until`, and takes
    // the news in. With `precise`, the last stretch is slept without looking for news, to end
    // as close to `until` as the system can: a second wake-up, worth it for a pause but not for
    // a polling loop's wait for its next frame.
    void sleepUntil(double until, bool precise);

private:
    // Sleeps in pieces of at most `longestPiece` seconds.
    void sleepOnConnection(double until, double longestPiece);
    void sleepThroughSdl(double until);
    void pumpNow(double now);

    X11Connection connection_;
    double lastLook_ = -1.0e9;
    double lastPump_ = -1.0e9;
};

}  // namespace froze
