#include <gtest/gtest.h>

#include "virtual_screen.h"

#include <X11/Xutil.h>
#include <png.h>
#include <signal.h>

#include <chrono>
#include <fstream>
#include <iostream>
#include <thread>

namespace froze::testing {

VirtualScreen::VirtualScreen(const std::string& size, const std::vector<std::string>& options) {
    std::vector<std::string> arguments{"-displayfd", "1", "-screen", "0", size, "-nolisten", "tcp"};
    arguments.insert(arguments.end(), options.begin(), options.end());
    server_.emplace(xvfbPath, arguments, "/");
    // The server writes its display number once it takes connections.
    std::string number = server_->readLines(1);
    while (!number.empty() && (number.back() == '\n' || number.back() == '\r')) number.pop_back();
    if (!number.empty()) name_ = ":" + number;
}

VirtualScreen::~VirtualScreen() {
    server_->sendSignal(SIGTERM);
    server_->finish(10);
}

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

std::optional<WindowPicture> captureWindow(Display* display, Window window) {
    XSync(display, False);
    const auto previous = XSetErrorHandler(ignoreError);
    std::optional<WindowPicture> result;
    XWindowAttributes attributes{};
    if (XGetWindowAttributes(display, window, &attributes) != 0) {
        XImage* image = XGetImage(display, window, 0, 0, static_cast<unsigned>(attributes.width),
                                  static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
        if (image != nullptr) {
            result = WindowPicture{attributes.width, attributes.height, {}};
            for (int y = 0; y < result->height; ++y) {
                for (int x = 0; x < result->width; ++x)
                    result->pixels.push_back(static_cast<std::uint32_t>(XGetPixel(image, x, y)) & 0xFFFFFFu);
            }
            XDestroyImage(image);
        }
    }
    XSync(display, False);
    XSetErrorHandler(previous);
    return result;
}

int linesContaining(const std::filesystem::path& path, const std::string& text) {
    std::ifstream file(path);
    std::string line;
    int count = 0;
    while (std::getline(file, line)) count += line.find(text) != std::string::npos ? 1 : 0;
    return count;
}

FailureEvidence::FailureEvidence(Display* display, std::filesystem::path trace, std::string label)
    : display_(display), trace_(std::move(trace)), label_(std::move(label)) {}

void FailureEvidence::setWindow(Window window) { window_ = window; }

void FailureEvidence::look() {
    if (!window_ || display_ == nullptr) return;
    if (std::optional<WindowPicture> now = captureWindow(display_, *window_)) picture_ = std::move(now);
}

FailureEvidence::~FailureEvidence() {
    if (!::testing::Test::HasFailure()) return;
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    const std::filesystem::path folder =
        std::filesystem::path(FROZE_FAILURE_DIR) / (std::string(test->test_suite_name()) + "." + test->name());
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    std::string saved;
    if (picture_) {
        std::vector<std::uint8_t> rgb;
        for (const std::uint32_t pixel : picture_->pixels) {
            rgb.insert(rgb.end(), {static_cast<std::uint8_t>(pixel >> 16), static_cast<std::uint8_t>(pixel >> 8),
                                   static_cast<std::uint8_t>(pixel)});
        }
        png_image image{};
        image.version = PNG_IMAGE_VERSION;
        image.width = static_cast<png_uint_32>(picture_->width);
        image.height = static_cast<png_uint_32>(picture_->height);
        image.format = PNG_FORMAT_RGB;
        const std::string path = (folder / (label_ + ".png")).string();
        if (png_image_write_to_file(&image, path.c_str(), 0, rgb.data(), 0, nullptr) != 0) saved += " " + path;
    }
    if (std::filesystem::copy_file(trace_, folder / (label_ + ".trace"),
                                   std::filesystem::copy_options::overwrite_existing, error)) {
        saved += " " + (folder / (label_ + ".trace")).string();
    }
    std::cerr << "window test failed: saved" << (saved.empty() ? " nothing (no window picture, no trace)" : saved)
              << "\n";
}

void sendKey(Display* display, Window window, KeySym symbol) {
    XKeyEvent key{};
    key.display = display;
    key.window = window;
    key.root = DefaultRootWindow(display);
    key.time = CurrentTime;
    key.same_screen = True;
    key.keycode = XKeysymToKeycode(display, symbol);
    for (int type : {KeyPress, KeyRelease}) {
        key.type = type;
        XEvent event{};
        event.xkey = key;
        XSendEvent(display, window, True, KeyPressMask | KeyReleaseMask, &event);
    }
    XFlush(display);
}

}  // namespace froze::testing
