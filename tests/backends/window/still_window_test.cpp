// A window whose screen has stood still and silent, with no key in play, is woken a few times a
// second instead of at every frame, and a key still ends its wait at once. Needs Xvfb; skipped
// where there is none.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <thread>

#include "backends/window/sdl_backend.h"
#include "machine/key_queue.h"
#include "machine/machine.h"
#include "machine/screen.h"
#include "window_fixture.h"

#include <X11/keysym.h>

namespace froze {
namespace {

// What a polling loop does: wait for the next frame, look at the keyboard. Returns the waits.
int pollFor(SdlBackend& backend, double seconds) {
    int waits = 0;
    for (const double end = backend.now() + seconds; backend.now() < end; ++waits) {
        backend.keyboardRead(false);
        backend.waitUntil(backend.now() + Machine::frameSeconds);
    }
    return waits;
}

using StillWindowTest = testing::WindowTest;

TEST_F(StillWindowTest, AStillScreenWakesSeldomAndAKeyEndsTheWaitAtOnce) {
    std::string error;
    std::unique_ptr<SdlBackend> backend = SdlBackend::open(OplCore::Nuked, error);
    ASSERT_NE(backend, nullptr) << error;
    Screen screen;
    KeyQueue keys;
    backend->attach(screen, keys);
    Display* other = display();
    std::string failure;
    const std::optional<Window> window = testing::findGameWindow(other, nullptr, failure);
    ASSERT_TRUE(window) << failure;

    // The first frame goes out, then nothing changes. A busy host only wakes the loop less.
    pollFor(*backend, 1.5);
    const int waits = pollFor(*backend, 2.0);
    EXPECT_LT(waits, 2 * 20) << "a still window woke for every frame";

    // A key typed while the still loop sleeps ends its wait's slack, which would have let it sleep
    // on for a quarter of a second: the loop counts such waits, so no clock decides it.
    const std::uint64_t cutShortBefore = backend->waitsCutShortByInput();
    std::thread typist([&] { testing::sendKey(other, *window, XK_Down); });
    const std::string keyArrived = testing::waitFor("the key in the queue", [&] {
        backend->keyboardRead(false);
        backend->waitUntil(backend->now() + Machine::frameSeconds);
        return !keys.empty();
    });
    typist.join();
    ASSERT_EQ(keyArrived, "");
    EXPECT_EQ(keys.pop(), extendedKey(scan::down));
    EXPECT_GT(backend->waitsCutShortByInput(), cutShortBefore) << "a key did not end the still window's wait";
}

}  // namespace
}  // namespace froze
