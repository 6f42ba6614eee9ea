// The picture that the X server scales is the one the program's own software scaling draws, at
// any window size and across a change of screen size. Needs Xvfb; skipped where there is none.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "support/run_froze.h"
#include "window_fixture.h"

#include <X11/Xutil.h>

namespace froze {
namespace {

// A game on a screen of its own, its window resized as soon as it shows, and what the window
// shows once the keys are used up and the final screen stays.
class WindowedRun {
public:
    // `screen` is current; `evidence` keeps the trace at `trace`.
    WindowedRun(const testing::VirtualScreen& screen, std::filesystem::path trace, testing::FailureEvidence& evidence,
                const std::string& keys, int width, int height, const std::vector<std::string>& gameOptions = {})
        : display_(screen.display()), trace_(std::move(trace)), evidence_(evidence), width_(width), height_(height) {
        if (display_ == nullptr) {
            failure_ = "no virtual screen";
            return;
        }
        // The keys come once the window has its size, whenever that is.
        std::vector<std::string> arguments{"--trace", trace_.string(), "--keys", "@-"};
        arguments.insert(arguments.end(), gameOptions.begin(), gameOptions.end());
        game_.emplace(FROZE_EXECUTABLE, arguments, FROZE_GAME_DIR);
        window_ = testing::findGameWindow(display_, &*game_, failure_);
        if (!window_) return;
        evidence_.setWindow(*window_);
        // The game sets its window's size once more with its smallest size, which would undo a
        // resize that came before it (and may still, just after the size hint is seen: picture()
        // resizes again where it did).
        failure_ = testing::waitFor("the window's smallest size", [&] { return hasMinimumSize(*window_); });
        if (!failure_.empty()) return;
        resize();
        failure_ = testing::waitFor("the window's new size", [&] { return hasSize(*window_, width, height); });
        if (!failure_.empty()) return;
        game_->write(keys + "\n");
        game_->closeInput();
    }

    // Whether the keys are used up; why not, when they never are.
    std::string waitForTheEnd() {
        if (!window_ || !failure_.empty()) return failure_.empty() ? "no window" : failure_;
        // The trace's end line is written when the keys are used up, before the screen is held.
        return testing::waitFor("the end of the keys in the trace",
                                [&] { return testing::linesContaining(trace_, " end ") > 0; });
    }

    // What the window shows now, at the size asked for, as a player keeps a window resized.
    std::optional<testing::WindowPicture> picture() {
        if (!hasSize(*window_, width_, height_)) resize();
        std::optional<testing::WindowPicture> now = testing::captureWindow(display_, *window_);
        evidence_.look();
        return now;
    }

private:
    // All of it on the screen, where the server keeps its pixels to be read back.
    void resize() {
        XMoveResizeWindow(display_, *window_, 0, 0, static_cast<unsigned>(width_), static_cast<unsigned>(height_));
        XFlush(display_);
    }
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

    Display* display_;
    std::filesystem::path trace_;
    testing::FailureEvidence& evidence_;
    std::optional<testing::RunningProgram> game_;
    std::optional<Window> window_;
    std::string failure_;
    int width_, height_;
};

int channelDifference(std::uint32_t a, std::uint32_t b) {
    int worst = 0;
    for (int shift = 0; shift < 24; shift += 8) {
        const int difference = std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF));
        worst = std::max(worst, difference);
    }
    return worst;
}

using WindowPictureTest = testing::WindowTest;

TEST_F(WindowPictureTest, ServerScalingMatchesSoftwareScaling) {
    struct Case {
        const char* label;
        const char* name;
        const char* keys;
        int width, height;
    };
    // The exit screen is 720 x 400 text after 640 x 480 screens: in 500 x 700 both are shown
    // without enlarging, so only the screen's size changes.
    const Case cases[] = {
        {"exit", "exit screen, bars above and below", "5 space wait:0.5 down down down enter", 500, 700},
        {"credits", "credits, bars at the sides", "5 space wait:0.5 down down enter", 1000, 560},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto run = [&](const std::string& label, const std::vector<std::string>& serverOptions) {
            const std::string name = std::string(c.label) + "-" + label;
            const testing::VirtualScreen& screen = addScreen("1280x1024x24", serverOptions);
            const std::filesystem::path trace = folder() / (name + ".trace");
            return std::make_unique<WindowedRun>(screen, trace, keepEvidence(screen, trace, name), c.keys, c.width,
                                                 c.height);
        };
        const std::unique_ptr<WindowedRun> server = run("server-scaled", {});
        const std::unique_ptr<WindowedRun> software = run("program-scaled", {"-extension", "RENDER"});
        const std::string serverEnd = server->waitForTheEnd();
        ASSERT_EQ(serverEnd, "") << "scaled by the server";
        const std::string softwareEnd = software->waitForTheEnd();
        ASSERT_EQ(softwareEnd, "") << "scaled by the program";
        // The last frames may still be on their way to either server: the two are compared until
        // they agree, or for as long as a wait may last. They round their blends differently, a
        // step or two of 255; where a pixel is off by more, something is in the wrong place.
        std::optional<testing::WindowPicture> scaled, reference;
        int off = -1;
        const std::string failure = testing::waitFor("the two pictures alike", [&] {
            scaled = server->picture();
            reference = software->picture();
            if (!scaled || !reference || scaled->width != c.width || scaled->height != c.height ||
                reference->width != c.width || reference->height != c.height) {
                return false;
            }
            off = 0;
            for (std::size_t i = 0; i < scaled->pixels.size(); ++i) {
                if (channelDifference(scaled->pixels[i], reference->pixels[i]) > 24) ++off;
            }
            return off <= static_cast<int>(scaled->pixels.size() / 1000);
        });
        ASSERT_TRUE(scaled) << "no picture of the window scaled by the server";
        ASSERT_TRUE(reference) << "no picture of the window scaled by the program";
        EXPECT_EQ(failure, "") << "server-scaled " << scaled->width << "x" << scaled->height << ", program-scaled "
                               << reference->width << "x" << reference->height << "; pixels off: " << off << " of "
                               << scaled->pixels.size();
    }
}

// With whole pixels only, the screen is the one a window of its own size shows, each of its
// pixels a square of window pixels, bars around; where whole pixels cannot fill, fill does more.
TEST_F(WindowPictureTest, WholePixelsOnlyShowsEveryPixelAsAWholeSquare) {
    const std::string keys = "wait:0.5";  // the speed question, 640 x 480
    const auto run = [&](const std::string& name, int width, int height, const std::vector<std::string>& options) {
        const testing::VirtualScreen& screen = addScreen("1280x1024x24");
        const std::filesystem::path trace = folder() / (name + ".trace");
        return std::make_unique<WindowedRun>(screen, trace, keepEvidence(screen, trace, name), keys, width, height,
                                             options);
    };
    // The speed question is the first screen: before it the window is black.
    const std::unique_ptr<WindowedRun> exact = run("own-size", 640, 480, {});
    ASSERT_EQ(exact->waitForTheEnd(), "");
    std::optional<testing::WindowPicture> own;
    ASSERT_EQ(testing::waitFor("the speed question in a window of its size",
                               [&] {
                                   own = exact->picture();
                                   return own && own->width == 640 && own->height == 480 &&
                                          std::any_of(own->pixels.begin(), own->pixels.end(),
                                                      [](std::uint32_t pixel) { return (pixel & 0xFFFFFF) != 0; });
                               }),
              "");
    struct Case {
        int width, height;
        int factor, left, top;
    };
    const Case cases[] = {{1000, 800, 1, 180, 160}, {1280, 1000, 2, 0, 20}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.width << "x" << c.height);
        const std::unique_ptr<WindowedRun> whole =
            run("whole-pixels-" + std::to_string(c.width), c.width, c.height, {"--set", "scaling=whole"});
        ASSERT_EQ(whole->waitForTheEnd(), "");
        int wrong = -1, bars = 0;
        const std::string failure = testing::waitFor("each of the screen's pixels a whole square", [&] {
            const std::optional<testing::WindowPicture> shown = whole->picture();
            if (!shown || shown->width != c.width || shown->height != c.height) return false;
            wrong = 0;
            bars = 0;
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
            return wrong == 0;
        });
        EXPECT_EQ(failure, "") << wrong << " window pixels are not the screen's own";
        EXPECT_GT(bars, 0);
    }
    // Filling, the picture reaches beyond the whole one.
    const std::unique_ptr<WindowedRun> fill = run("fill", 1000, 800, {"--set", "scaling=fill"});
    ASSERT_EQ(fill->waitForTheEnd(), "");
    EXPECT_EQ(testing::waitFor("the filled picture beyond the whole picture's bars",
                               [&] {
                                   const std::optional<testing::WindowPicture> filled = fill->picture();
                                   if (!filled || filled->width != 1000 || filled->height != 800) return false;
                                   for (int y = 0; y < 800; ++y) {
                                       for (int x = 0; x < 180; ++x) {
                                           if (filled->pixels[static_cast<std::size_t>(y) * 1000 + x] != 0) return true;
                                       }
                                   }
                                   return false;
                               }),
              "");
}

}  // namespace
}  // namespace froze
