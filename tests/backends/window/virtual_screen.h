#pragma once
// An X server of a test's own, the game's window on it, and what a failing window test leaves
// to look at.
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

// Polls `done` until it holds, for `timeoutSeconds` at most: a loaded machine is slow, never
// wrong. Empty when it held, else what was waited for and how long.
std::string waitFor(const std::string& what, const std::function<bool()>& done, double timeoutSeconds = 60);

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

// The lines of the file at `path` that contain `text`.
int linesContaining(const std::filesystem::path& path, const std::string& text);

// When the test has failed, saves the window's picture from the last look() and the game's trace into
// Testing/window-failures/TEST/ beside ctest's log (as LABEL.png and LABEL.trace), and says where.
class FailureEvidence {
public:
    FailureEvidence(Display* display, std::filesystem::path trace, std::string label = "game");
    ~FailureEvidence();
    FailureEvidence(const FailureEvidence&) = delete;
    FailureEvidence& operator=(const FailureEvidence&) = delete;

    void setWindow(Window window);
    // Takes the window's picture now: the one saved, should the test fail later.
    void look();

private:
    Display* display_;
    std::filesystem::path trace_;
    std::string label_;
    std::optional<Window> window_;
    std::optional<WindowPicture> picture_;
};

// Presses and releases the key `symbol` in `window`, as the X server would send it.
void sendKey(Display* display, Window window, KeySym symbol);

}  // namespace froze::testing
