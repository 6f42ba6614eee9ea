// A sleep on the window system ends with its news in SDL's queue, whether the news waits in the
// connection or Xlib has read it already (during a round trip of its own), though SDL's queue is
// pumped only then; and SDL's own upkeep still runs. Needs Xvfb; skipped where there is none.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_syswm.h>

#include <cstdlib>

#include "backends/window/window_events.h"
#include "host/clock.h"
#include "window_fixture.h"

namespace froze {
namespace {

bool sizeChangeQueued() {
    SDL_Event event;
    while (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) {
        if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) return true;
    }
    return false;
}

using WindowEventsTest = testing::WindowTest;

TEST_F(WindowEventsTest, ASleepEndsWithTheServersNewsInSdlsQueue) {
    ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
    SDL_Window* window = SDL_CreateWindow("events", 0, 0, 200, 150, SDL_WINDOW_SHOWN);
    ASSERT_NE(window, nullptr) << SDL_GetError();
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    ASSERT_TRUE(SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_X11);
    Display* own = info.info.x11.display;
    // Another client resizes the window, as a window manager would.
    Display* other = display();

    WindowEvents events(window);
    SDL_PumpEvents();
    sizeChangeQueued();
    struct Case {
        const char* name;
        bool readByXlib;
    };
    int width = 200;
    for (const Case& c : {Case{"waiting in the connection", false}, Case{"already read by Xlib", true}}) {
        SCOPED_TRACE(c.name);
        width += 40;
        XResizeWindow(other, info.info.x11.window, static_cast<unsigned>(width), 150);
        XSync(other, False);
        // The round trip's reply comes after the news: Xlib holds it, the connection is empty.
        if (c.readByXlib) {
            XSync(own, False);
            ASSERT_GT(XEventsQueued(own, QueuedAlready), 0);
        }
        const double giveUp = monotonicSeconds() + 60.0;
        bool seen = false;
        while (!seen && monotonicSeconds() < giveUp) {
            events.sleepUntil(giveUp, false);
            seen = sizeChangeQueued();
        }
        EXPECT_TRUE(seen) << "waited 60 s for the size change in SDL's queue";
    }

    // With no news at all, SDL's pump still runs now and then: it also sends the requests that
    // wait in Xlib's buffer, such as this resize, which the other client then sees.
    XResizeWindow(own, info.info.x11.window, 123, 97);
    const double giveUp = monotonicSeconds() + 60.0;
    bool resized = false;
    while (!resized && monotonicSeconds() < giveUp) {
        events.pump();
        sizeChangeQueued();
        sleepUntilMonotonic(monotonicSeconds() + 0.01);
        Window root = 0;
        int x = 0, y = 0;
        unsigned width = 0, height = 0, border = 0, depth = 0;
        resized = XGetGeometry(other, info.info.x11.window, &root, &x, &y, &width, &height, &border, &depth) != 0 &&
                  width == 123 && height == 97;
    }
    EXPECT_TRUE(resized) << "waited 60 s for the other client to see the window at 123 x 97";
    SDL_DestroyWindow(window);
    SDL_Quit();
}

}  // namespace
}  // namespace froze
