/*
 * Runs a private X server, and openbox on request, as child processes, and finds, reads and drives
 * a window there through Xlib. The constructor learns the display number from the server's output
 * and opens the connection that tests then hand to the free functions. What depends on another
 * process is polled through waitFor. Captures swap Xlib's process-wide error handler around their
 * requests, so a vanished window yields an empty result.
 */
#include "virtual_screen.h"

#include <X11/Xutil.h>
#include <png.h>
#include <signal.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <thread>

namespace froze::testing {

// `-displayfd 1` lets the server choose a free display and write its number to standard output, so
// servers running side by side do not collide.
VirtualScreen::VirtualScreen(const std::string& size, const std::vector<std::string>& options) {
    std::vector<std::string> arguments{"-displayfd", "1", "-screen", "0", size, "-nolisten", "tcp"};
    arguments.insert(arguments.end(), options.begin(), options.end());
    server_.emplace(xvfbPath, arguments, "/");
    // The server writes its display number once it takes connections.
    std::string number = server_->readLines(1);
    while (!number.empty() && (number.back() == '\n' || number.back() == '\r')) number.pop_back();
    // Without a number, `name_` stays empty and `display_` null, which startWindowManager checks.
    // A line "7\n" becomes ":7".
    if (number.empty()) return;
    name_ = ":" + number;
    display_ = XOpenDisplay(name_.c_str());
}

// The window manager goes first, while its server still runs, then the connection, and the server
// last. `server_` needs no check because the constructor fills it in every case.
VirtualScreen::~VirtualScreen() {
    if (windowManager_) {
        windowManager_->sendSignal(SIGTERM);
        windowManager_->finish(10);
    }
    if (display_ != nullptr) XCloseDisplay(display_);
    server_->sendSignal(SIGTERM);
    server_->finish(10);
}

void VirtualScreen::makeCurrent() const { setenv("DISPLAY", name_.c_str(), 1); }

std::string VirtualScreen::startWindowManager(const std::filesystem::path& config) {
    if (display_ == nullptr) return "no screen to run a window manager on";
    windowManager_.emplace(openboxPath, std::vector<std::string>{"--config-file", config.string()}, "/");
    // A window manager says it runs by a property of the root window.
    const Atom check = XInternAtom(display_, "_NET_SUPPORTING_WM_CHECK", False);
    bool runs = false;
    const std::string waited = waitFor("openbox to say it runs", [&] {
        Atom type = 0;
        int format = 0;
        unsigned long items = 0, after = 0;
        unsigned char* value = nullptr;
        // A missing property also returns Success, with no items, so only the item count tells
        // that openbox has set it.
        runs = XGetWindowProperty(display_, DefaultRootWindow(display_), check, 0, 1, False, AnyPropertyType, &type,
                                  &format, &items, &after, &value) == Success &&
               items == 1;
        // Xlib allocates the value anew at each poll, so it is freed here whatever the outcome.
        if (value != nullptr) XFree(value);
        // An early end stops the wait too; otherwise a failed start would take the full timeout to
        // show.
        return runs || windowManager_->ended();
    });
    if (!waited.empty()) return waited;
    return runs ? "" : "openbox ended at its start: " + windowManager_->finish(10).err;
}

// The condition is tested before the clock, so one that already holds returns without sleeping,
// and even a timeout of 0 tests it once.
std::string waitFor(const std::string& what, const std::function<bool()>& done, double timeoutSeconds) {
    const auto start = std::chrono::steady_clock::now();
    const auto limit = start + std::chrono::duration<double>(timeoutSeconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() >= limit) {
            return "waited " + std::to_string(static_cast<int>(timeoutSeconds)) + " s for " + what;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return {};
}

namespace {

// Looks only at the root's direct children, bottom of the stack first, and takes the first whose
// title matches exactly.
std::optional<Window> namedWindow(Display* display) {
    Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    std::optional<Window> found;
    if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count) != 0) {
        for (unsigned i = 0; i < count && !found; ++i) {
            char* name = nullptr;
            if (XFetchName(display, children[i], &name) != 0 && name != nullptr) {
                if (std::string(name) == "TundRalia FroZe") found = children[i];
                XFree(name);
            }
        }
        if (children != nullptr) XFree(children);
    }
    return found;
}

// A window that went away while it was read is no picture, not the end of the test program
// (Xlib's own handler exits, leaving the servers and games behind).
int ignoreError(Display*, XErrorEvent*) { return 0; }

}  // namespace

// A window found wins over a game that has ended, as the end is only looked at when there is no
// window. waitFor returns empty in both cases, so the end gets its own message afterwards.
std::optional<Window> findGameWindow(Display* display, const RunningProgram* game, std::string& failure) {
    std::optional<Window> window;
    bool ended = false;
    failure = waitFor("the game's window to show", [&] {
        window = namedWindow(display);
        ended = !window && game != nullptr && game->ended();
        return window.has_value() || ended;
    });
    if (ended) failure = "the game ended without showing a window";
    return window;
}

namespace {

// The `width` x `height` pixels of `drawable` from (`x`, `y`); none when they are not all there.
std::optional<WindowPicture> readPixels(Display* display, Drawable drawable, int x, int y, int width, int height) {
    // Errors of earlier requests arrive during this sync and still reach the previous handler. The
    // sync after the read does the reverse: it collects this function's own errors before that
    // handler returns.
    XSync(display, False);
    const auto previous = XSetErrorHandler(ignoreError);
    std::optional<WindowPicture> result;
    // Sizes are checked before the casts, which would turn -100 into a huge unsigned width.
    XImage* image = width > 0 && height > 0 ? XGetImage(display, drawable, x, y, static_cast<unsigned>(width),
                                                        static_cast<unsigned>(height), AllPlanes, ZPixmap)
                                            : nullptr;
    if (image != nullptr) {
        result = WindowPicture{width, height, {}};
        // Pixels go in row by row, so (column, row) lands at row * width + column. The mask clears
        // the bits above the colour, which would otherwise disturb comparisons of pictures.
        for (int row = 0; row < height; ++row) {
            for (int column = 0; column < width; ++column)
                result->pixels.push_back(static_cast<std::uint32_t>(XGetPixel(image, column, row)) & 0xFFFFFFu);
        }
        XDestroyImage(image);
    }
    XSync(display, False);
    XSetErrorHandler(previous);
    return result;
}

}  // namespace

std::optional<WindowPicture> captureWindow(Display* display, Window window) {
    XWindowAttributes attributes{};
    const auto previous = XSetErrorHandler(ignoreError);
    // This call waits for the server's reply, so its error arrives before the handler is put back,
    // with no extra sync.
    const bool there = XGetWindowAttributes(display, window, &attributes) != 0;
    XSetErrorHandler(previous);
    if (!there) return std::nullopt;
    return readPixels(display, window, 0, 0, attributes.width, attributes.height);
}

// Reads from the root window, so whatever covers the window is in the picture too.
std::optional<WindowPicture> captureVisiblePart(Display* display, Window window) {
    XWindowAttributes attributes{};
    int x = 0, y = 0;
    Window child = 0;
    const Window root = DefaultRootWindow(display);
    const auto previous = XSetErrorHandler(ignoreError);
    const bool there = XGetWindowAttributes(display, window, &attributes) != 0 &&
                       XTranslateCoordinates(display, window, root, 0, 0, &x, &y, &child) != 0;
    XSetErrorHandler(previous);
    if (!there) return std::nullopt;
    // Clips to the screen. On one 800 wide, a window 200 wide at x = -50 gives columns 0 to 149;
    // at x = 900 the width comes to -100, and readPixels returns none.
    const int left = std::max(x, 0), top = std::max(y, 0);
    const int right = std::min(x + attributes.width, DisplayWidth(display, DefaultScreen(display)));
    const int bottom = std::min(y + attributes.height, DisplayHeight(display, DefaultScreen(display)));
    return readPixels(display, root, left, top, right - left, bottom - top);
}

// A line counts once however often it holds `text`, and a file that cannot be opened gives 0.
int linesContaining(const std::filesystem::path& path, const std::string& text) {
    std::ifstream file(path);
    std::string line;
    int count = 0;
    while (std::getline(file, line)) count += line.find(text) != std::string::npos ? 1 : 0;
    return count;
}

bool savePicture(const WindowPicture& picture, const std::filesystem::path& path) {
    std::vector<std::uint8_t> rgb;
    for (const std::uint32_t pixel : picture.pixels) {
        // Splits 0x123456 into the bytes 12, 34, 56, the order PNG_FORMAT_RGB expects. Rows are
        // packed without padding, which the row stride of 0 below stands for.
        rgb.insert(rgb.end(), {static_cast<std::uint8_t>(pixel >> 16), static_cast<std::uint8_t>(pixel >> 8),
                               static_cast<std::uint8_t>(pixel)});
    }
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(picture.width);
    image.height = static_cast<png_uint_32>(picture.height);
    image.format = PNG_FORMAT_RGB;
    return png_image_write_to_file(&image, path.string().c_str(), 0, rgb.data(), 0, nullptr) != 0;
}

void sendKey(Display* display, Window window, KeySym symbol) {
    XKeyEvent key{};
    key.display = display;
    key.window = window;
    key.root = DefaultRootWindow(display);
    key.time = CurrentTime;
    key.same_screen = True;
    // The event carries a keycode, not a symbol, so it is looked up in this server's own keyboard
    // map.
    key.keycode = XKeysymToKeycode(display, symbol);
    for (int type : {KeyPress, KeyRelease}) {
        key.type = type;
        XEvent event{};
        event.xkey = key;
        XSendEvent(display, window, True, KeyPressMask | KeyReleaseMask, &event);
    }
    // XSendEvent only queues its request and no reply is awaited, so without the flush the events
    // could stay in Xlib's buffer. Delivery is not waited for.
    XFlush(display);
}

}  // namespace froze::testing
