#pragma once
#include <SDL.h>

namespace froze {

// What X11 says behind SDL's back: another client destroyed the window (a task manager, a
// `windowclose`), or the connection to the server broke. Xlib's own answer to either is a message
// and exit(1), before the program could end cleanly; this takes the news instead, so that the
// program ends as a window close ends it.
class X11Watch {
public:
    // Before SDL starts: SDL chains its own handlers to these and puts them back when it ends,
    // so errors that come while it closes its connections are taken too.
    static void takeErrors();
    // Starts watching the window and its connection; off X11 it does nothing and reports nothing.
    static void watch(SDL_Window* window);
    // Looks at an SDL_SYSWMEVENT: the window's DestroyNotify.
    static void handle(const SDL_Event& event);
    // Whether the window can no longer be shown: destroyed, or its connection lost. SDL must not
    // then destroy it or end its video: it would wait for the server to unmap a window that is
    // no more, or close a connection that Xlib exits on finding dead.
    static bool windowLost();
};

}  // namespace froze
