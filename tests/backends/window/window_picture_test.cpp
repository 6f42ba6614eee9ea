// The picture that the X server scales is the one the program's own software scaling draws, at
// any window size and across a change of screen size. Needs Xvfb; skipped where there is none.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "support/run_froze.h"
#include "virtual_screen.h"

#include <X11/Xutil.h>

namespace froze {
namespace {

struct Capture {
    int width = 0, height = 0;
    std::vector<std::uint32_t> pixels;  // 0xRRGGBB
    bool operator==(const Capture&) const = default;
};

// A failed read-back is no picture, not the end of the test program (Xlib's own handler exits,
// leaving the servers and games behind).
int ignoreError(Display*, XErrorEvent*) { return 0; }

std::optional<Capture> capture(Display* display, Window window) {
    XWindowAttributes attributes{};
    if (XGetWindowAttributes(display, window, &attributes) == 0) return std::nullopt;
    XImage* image = XGetImage(display, window, 0, 0, static_cast<unsigned>(attributes.width),
                              static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
    if (image == nullptr) return std::nullopt;
    Capture result{attributes.width, attributes.height, {}};
    for (int y = 0; y < result.height; ++y) {
        for (int x = 0; x < result.width; ++x) result.pixels.push_back(static_cast<std::uint32_t>(XGetPixel(image, x, y)) & 0xFFFFFFu);
    }
    XDestroyImage(image);
    return result;
}

// A game on a screen of its own, its window resized as soon as it shows, and what the window
// shows once the keys are used up and the final screen stays.
class WindowedRun {
public:
    WindowedRun(const std::vector<std::string>& serverOptions, const std::string& keys, int width, int height)
        : screen_("1280x1024x24", serverOptions) {
        char folder[] = "/tmp/froze-window-XXXXXX";
        if (mkdtemp(folder) == nullptr) return;
        folder_ = folder;
        if (screen_.name().empty()) return;
        display_ = XOpenDisplay(screen_.name().c_str());
        if (display_ == nullptr) return;
        setenv("DISPLAY", screen_.name().c_str(), 1);
        game_.emplace(FROZE_EXECUTABLE, std::vector<std::string>{"--trace", trace().string(), "--keys", keys},
                      FROZE_GAME_DIR);
        window_ = testing::findGameWindow(display_);
        if (!window_) return;
        // All of it on the screen, where the server keeps its pixels to be read back.
        XMoveResizeWindow(display_, *window_, 0, 0, static_cast<unsigned>(width), static_cast<unsigned>(height));
        XSync(display_, False);
    }
    ~WindowedRun() {
        game_.reset();
        if (display_ != nullptr) XCloseDisplay(display_);
        if (!folder_.empty()) std::filesystem::remove_all(folder_);
    }

    bool serverStarted() const { return !screen_.name().empty(); }

    std::optional<Capture> settled() {
        if (!window_) return std::nullopt;
        // The trace's end line is written when the keys are used up, before the screen is held.
        for (int attempt = 0; attempt < 200 && !ended(); ++attempt)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        std::optional<Capture> last;
        for (int attempt = 0; attempt < 20; ++attempt) {
            std::this_thread::sleep_for(std::chrono::milliseconds(250));
            std::optional<Capture> now = capture(display_, *window_);
            if (now && last && *now == *last) return now;
            last = std::move(now);
        }
        return std::nullopt;
    }

private:
    std::filesystem::path trace() const { return folder_ / "trace.txt"; }
    bool ended() const {
        std::ifstream file(trace());
        std::string line;
        while (std::getline(file, line)) {
            if (line.find(" end ") != std::string::npos) return true;
        }
        return false;
    }

    testing::VirtualScreen screen_;
    std::filesystem::path folder_;
    Display* display_ = nullptr;
    std::optional<testing::RunningProgram> game_;
    std::optional<Window> window_;
};

int channelDifference(std::uint32_t a, std::uint32_t b) {
    int worst = 0;
    for (int shift = 0; shift < 24; shift += 8) {
        const int difference = std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF));
        worst = std::max(worst, difference);
    }
    return worst;
}

TEST(WindowPictureTest, ServerScalingMatchesSoftwareScaling) {
    if (access(testing::xvfbPath, X_OK) != 0) GTEST_SKIP() << "no Xvfb to open a window on";
    XSetErrorHandler(ignoreError);
    struct Case {
        const char* name;
        const char* keys;
        int width, height;
    };
    // The exit screen is 720 x 400 text after 640 x 480 screens: in 500 x 700 both are shown
    // without enlarging, so only the screen's size changes. The keys wait for the resize.
    const Case cases[] = {
        {"exit screen, bars above and below", "wait:1.5 5 space wait:0.5 down down down enter", 500, 700},
        {"credits, bars at the sides", "wait:1.5 5 space wait:0.5 down down enter", 1000, 560},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WindowedRun server({}, c.keys, c.width, c.height);
        WindowedRun software({"-extension", "RENDER"}, c.keys, c.width, c.height);
        if (!server.serverStarted() || !software.serverStarted()) GTEST_SKIP() << "Xvfb is there but would not start";
        const std::optional<Capture> scaled = server.settled();
        const std::optional<Capture> reference = software.settled();
        ASSERT_TRUE(scaled && reference) << "a window did not settle";
        ASSERT_EQ(scaled->width, c.width);
        ASSERT_EQ(scaled->height, c.height);
        ASSERT_EQ(reference->width, c.width);
        // The two round their blends differently, a step or two of 255; where a pixel is off by
        // more, something is in the wrong place.
        int off = 0;
        for (std::size_t i = 0; i < scaled->pixels.size(); ++i) {
            if (channelDifference(scaled->pixels[i], reference->pixels[i]) > 24) ++off;
        }
        EXPECT_LE(off, static_cast<int>(scaled->pixels.size() / 1000)) << "of " << scaled->pixels.size();
    }
}

}  // namespace
}  // namespace froze
