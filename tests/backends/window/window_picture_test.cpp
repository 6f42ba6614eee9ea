// The picture that the X server scales is the one the program's own software scaling draws, at
// any window size and across a change of screen size. Needs Xvfb; skipped where there is none.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "support/run_froze.h"
#include "virtual_screen.h"

#include <X11/Xutil.h>

namespace froze {
namespace {

// A game on a screen of its own, its window resized as soon as it shows, and what the window
// shows once the keys are used up and the final screen stays.
class WindowedRun {
public:
    WindowedRun(const std::string& label, const std::vector<std::string>& serverOptions, const std::string& keys,
                int width, int height, const std::vector<std::string>& gameOptions = {})
        : label_(label), screen_("1280x1024x24", serverOptions) {
        char folder[] = "/tmp/froze-window-XXXXXX";
        if (mkdtemp(folder) == nullptr) return;
        folder_ = folder;
        if (screen_.name().empty()) return;
        display_ = XOpenDisplay(screen_.name().c_str());
        if (display_ == nullptr) return;
        evidence_.emplace(display_, trace(), label_);
        setenv("DISPLAY", screen_.name().c_str(), 1);
        // The keys come once the window has its size, whenever that is.
        std::vector<std::string> arguments{"--trace", trace().string(), "--keys", "@-"};
        arguments.insert(arguments.end(), gameOptions.begin(), gameOptions.end());
        game_.emplace(FROZE_EXECUTABLE, arguments, FROZE_GAME_DIR);
        window_ = testing::findGameWindow(display_, &*game_, failure_);
        if (!window_) return;
        evidence_->setWindow(*window_);
        // The game sets its window's size once more with its smallest size, which would undo a
        // resize that came before it.
        failure_ = testing::waitFor("the window's smallest size", [&] { return hasMinimumSize(*window_); });
        if (!failure_.empty()) return;
        // All of it on the screen, where the server keeps its pixels to be read back.
        XMoveResizeWindow(display_, *window_, 0, 0, static_cast<unsigned>(width), static_cast<unsigned>(height));
        failure_ = testing::waitFor("the window's new size", [&] { return hasSize(*window_, width, height); });
        if (!failure_.empty()) return;
        game_->write(keys + "\n");
        game_->closeInput();
    }
    ~WindowedRun() {
        evidence_.reset();
        game_.reset();
        if (display_ != nullptr) XCloseDisplay(display_);
        if (!folder_.empty()) std::filesystem::remove_all(folder_);
    }

    bool serverStarted() const { return !screen_.name().empty(); }

    // What the window shows once it stands still, or why there is nothing.
    std::optional<testing::WindowPicture> settled(std::string& failure) {
        failure = failure_;
        if (!window_ || !failure.empty()) return std::nullopt;
        // The trace's end line is written when the keys are used up, before the screen is held.
        failure = testing::waitFor("the end of the keys in the trace",
                                   [&] { return testing::linesContaining(trace(), " end ") > 0; });
        if (!failure.empty()) return std::nullopt;
        // The last frames may still be on their way to the server: the same picture twice in a row.
        std::optional<testing::WindowPicture> last, now;
        failure = testing::waitFor("two pictures of the window alike", [&] {
            last = std::move(now);
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            now = testing::captureWindow(display_, *window_);
            evidence_->look();
            return now && last && *now == *last;
        });
        if (!failure.empty()) return std::nullopt;
        return now;
    }

private:
    std::filesystem::path trace() const { return folder_ / "trace.txt"; }
    bool hasSize(Window window, int width, int height) const {
        XWindowAttributes attributes{};
        return XGetWindowAttributes(display_, window, &attributes) != 0 && attributes.width == width &&
               attributes.height == height;
    }
    bool hasMinimumSize(Window window) const {
        XSizeHints hints{};
        long supplied = 0;
        return XGetWMNormalHints(display_, window, &hints, &supplied) != 0 && (hints.flags & PMinSize) != 0;
    }

    std::string label_;
    testing::VirtualScreen screen_;
    std::filesystem::path folder_;
    Display* display_ = nullptr;
    std::optional<testing::FailureEvidence> evidence_;
    std::optional<testing::RunningProgram> game_;
    std::optional<Window> window_;
    std::string failure_;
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
    struct Case {
        const char* name;
        const char* keys;
        int width, height;
    };
    // The exit screen is 720 x 400 text after 640 x 480 screens: in 500 x 700 both are shown
    // without enlarging, so only the screen's size changes.
    const Case cases[] = {
        {"exit screen, bars above and below", "5 space wait:0.5 down down down enter", 500, 700},
        {"credits, bars at the sides", "5 space wait:0.5 down down enter", 1000, 560},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WindowedRun server("server-scaled", {}, c.keys, c.width, c.height);
        WindowedRun software("program-scaled", {"-extension", "RENDER"}, c.keys, c.width, c.height);
        if (!server.serverStarted() || !software.serverStarted()) GTEST_SKIP() << "Xvfb is there but would not start";
        std::string serverFailure, softwareFailure;
        const std::optional<testing::WindowPicture> scaled = server.settled(serverFailure);
        const std::optional<testing::WindowPicture> reference = software.settled(softwareFailure);
        ASSERT_TRUE(scaled) << "scaled by the server: " << serverFailure;
        ASSERT_TRUE(reference) << "scaled by the program: " << softwareFailure;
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

// With whole pixels only, the screen is the one a window of its own size shows, each of its
// pixels a square of window pixels, bars around; where whole pixels cannot fill, fill does more.
TEST(WindowPictureTest, WholePixelsOnlyShowsEveryPixelAsAWholeSquare) {
    if (access(testing::xvfbPath, X_OK) != 0) GTEST_SKIP() << "no Xvfb to open a window on";
    struct Case {
        int width, height;
        int factor, left, top;
    };
    const Case cases[] = {{1000, 800, 1, 180, 160}, {1280, 1000, 2, 0, 20}};
    const std::string keys = "wait:0.5";  // the speed question, 640 x 480
    WindowedRun exact("own-size", {}, keys, 640, 480);
    if (!exact.serverStarted()) GTEST_SKIP() << "Xvfb is there but would not start";
    std::string failure;
    const std::optional<testing::WindowPicture> own = exact.settled(failure);
    ASSERT_TRUE(own) << failure;
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.width << "x" << c.height);
        WindowedRun whole("whole-pixels", {}, keys, c.width, c.height, {"--set", "scaling=whole"});
        const std::optional<testing::WindowPicture> shown = whole.settled(failure);
        ASSERT_TRUE(shown) << failure;
        int wrong = 0, bars = 0;
        for (int y = 0; y < c.height; ++y) {
            for (int x = 0; x < c.width; ++x) {
                const std::uint32_t pixel = shown->pixels[static_cast<std::size_t>(y) * c.width + x];
                const int frameX = (x - c.left) / c.factor, frameY = (y - c.top) / c.factor;
                const bool inPicture = x >= c.left && y >= c.top && frameX < 640 && frameY < 480;
                const std::uint32_t expected =
                    inPicture ? own->pixels[static_cast<std::size_t>(frameY) * 640 + frameX] : 0;
                if (pixel != expected) ++wrong;
                if (!inPicture) ++bars;
            }
        }
        EXPECT_EQ(wrong, 0) << "window pixels that are not the screen's own, of " << shown->pixels.size();
        EXPECT_GT(bars, 0);
    }
    // Filling, the picture reaches beyond the whole one.
    WindowedRun fill("fill", {}, keys, 1000, 800, {"--set", "scaling=fill"});
    const std::optional<testing::WindowPicture> filled = fill.settled(failure);
    ASSERT_TRUE(filled) << failure;
    int beyond = 0;
    for (int y = 0; y < 800; ++y)
        for (int x = 0; x < 180; ++x) beyond += filled->pixels[static_cast<std::size_t>(y) * 1000 + x] != 0 ? 1 : 0;
    EXPECT_GT(beyond, 0) << "the filled picture left the whole picture's bars black";
}

}  // namespace
}  // namespace froze
