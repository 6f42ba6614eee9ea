#pragma once
// An X server of a test's own, and the game's window on it.
#include <optional>
#include <string>
#include <vector>

#include "support/run_froze.h"

// Include this after GoogleTest: Xlib's macros (None, Bool) would clash with its names.
#include <X11/Xlib.h>

namespace froze::testing {

inline constexpr const char* xvfbPath = "/usr/bin/Xvfb";

class VirtualScreen {
public:
    // A screen of "WIDTHxHEIGHTxDEPTH"; `options` go to the server as they are.
    explicit VirtualScreen(const std::string& size = "800x600x24", const std::vector<std::string>& options = {});
    ~VirtualScreen();
    VirtualScreen(const VirtualScreen&) = delete;
    VirtualScreen& operator=(const VirtualScreen&) = delete;

    // ":N", or empty when the server did not start.
    const std::string& name() const { return name_; }

private:
    std::optional<RunningProgram> server_;
    std::string name_;
};

// The game's top-level window, once it is there (a few seconds at most).
std::optional<Window> findGameWindow(Display* display);

// Presses and releases the key `symbol` in `window`, as the X server would send it.
void sendKey(Display* display, Window window, KeySym symbol);

}  // namespace froze::testing
