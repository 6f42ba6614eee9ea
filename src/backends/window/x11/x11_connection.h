#pragma once
#include <SDL.h>

namespace froze {

// The X server connection of a window's display, looked at without SDL. Empty off X11.
class X11Connection {
public:
    explicit X11Connection(SDL_Window* window);

    bool exists() const { return display_ != nullptr; }
    // Xlib holds events it has read already.
    bool holdsReadEvents() const;
    // The server has sent something not read yet.
    bool hasNews() const;
    // Waits up to `seconds` for the server to send something; true when it did, or when a signal
    // cut the wait short (SDL turns those it catches into events).
    bool waitForNews(double seconds) const;

private:
    void* display_ = nullptr;  // Xlib's Display
    int descriptor_ = -1;
};

}  // namespace froze
