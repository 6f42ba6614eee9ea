#pragma once
// An X server of a test's own, a window manager on it when asked, the game's window on it, and
// what a test reads of that window.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "support/run_froze.h"

// Include this after GoogleTest: Xlib's macros (None, Bool) would clash with its names.
#include <X11/Xlib.h>

namespace froze::testing {

inline constexpr const char* xvfbPath = "/usr/bin/Xvfb";
inline constexpr const char* openboxPath = "/usr/bin/openbox";

// Polls `done` until it holds, for `timeoutSeconds` at most: a loaded machine is slow, never
// wrong. Empty when it held, else what was waited for and how long.
std::string waitFor(const std::string& what, const std::function<bool()>& done, double timeoutSeconds = 60);

class VirtualScreen {
public:
    // A screen of "WIDTHxHEIGHTxDEPTH"; `options` go to the server as they are.
    explicit VirtualScreen(const std::string& size = "800x600x24", const std::vector<std::string>& options = {});
    ~VirtualScreen();
    VirtualScreen(const VirtualScreen&) = delete;
    VirtualScreen& operator=(const VirtualScreen&) = delete;

    // ":N", or empty when the server did not start.
    const std::string& name() const { return name_; }
    // The test's own connection to the server; null when it did not start.
    Display* display() const { return display_; }
    // The programs started from now on open their windows here.
    void makeCurrent() const;
    // Starts openbox with the configuration file `config` and waits until it says it runs. Empty
    // when it does, else why not.
    std::string startWindowManager(const std::filesystem::path& config);

private:
    std::optional<RunningProgram> server_;
    std::string name_;
    Display* display_ = nullptr;
    std::optional<RunningProgram> windowManager_;
};

// The game's top-level window once it shows. None when `game` (if given: else the window is this
// process's own) ends first or a minute passes; `failure` then says which.
std::optional<Window> findGameWindow(Display* display, const RunningProgram* game, std::string& failure);

struct WindowPicture {
    int width = 0, height = 0;
    std::vector<std::uint32_t> pixels;  // 0xRRGGBB
    bool operator==(const WindowPicture&) const = default;
};

// What the server shows of `window`; none when the window is gone.
std::optional<WindowPicture> captureWindow(Display* display, Window window);
// What shows of `window` within the screen, as the screen shows it; none when nothing does.
std::optional<WindowPicture> captureVisiblePart(Display* display, Window window);
// Writes `picture` as a PNG file; whether it could.
bool savePicture(const WindowPicture& picture, const std::filesystem::path& path);

// The lines of the file at `path` that contain `text`.
int linesContaining(const std::filesystem::path& path, const std::string& text);

// Presses and releases the key `symbol` in `window`, as the X server would send it.
void sendKey(Display* display, Window window, KeySym symbol);

}  // namespace froze::testing
