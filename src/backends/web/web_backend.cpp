#include "backends/web/web_backend.h"

#include <emscripten/emscripten.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "backends/present/present_loop.h"
#include "backends/present/shown_frame.h"
#include "backends/web/web_audio.h"
#include "backends/web/web_keyboard.h"
#include "backends/web/web_screenshot.h"
#include "capture/screen_reader.h"
#include "machine/key_queue.h"
#include "machine/screen.h"

// The page's side (web/page/page.js): Module.frozePage.

EM_JS(void, froze_page_attach, (void* state), { Module.frozePage.attach(state); });

// `timeOfDay`: when the frame went out, in the program's clock; `changed`: the `count`
// rectangles (x, y, width, height) that differ from the frame before.
EM_JS(void, froze_page_present,
      (const void* rgba, int width, int height, double timeOfDay, const int* changed, int count), {
          const rects = [];
          for (let at = changed >> 2; rects.length < count; at += 4)
              rects.push(Array.from(HEAP32.subarray(at, at + 4)));
          Module.frozePage.present(
              new ImageData(new Uint8ClampedArray(HEAPU8.buffer, rgba, width * height * 4), width, height), timeOfDay,
              rects);
      });

EM_JS(void, froze_page_finish, (int status, const char* recordFile),
      { Module.frozePage.finish(status, recordFile ? UTF8ToString(recordFile) : null); });

EM_JS(void, froze_page_wake_audio, (), { Module.frozePage.wakeAudio(); });

EM_JS(double, froze_page_time_of_day, (), {
    const now = new Date();
    return now.getHours() * 3600 + now.getMinutes() * 60 + now.getSeconds() + now.getMilliseconds() / 1000;
});

// Gives control back to the browser for `milliseconds` (whole ones; 0: just let it run what
// waits). The page schedules the timer from a message task, so timers never nest and the
// browser's 4 ms clamp of nested timers does not apply.
EM_ASYNC_JS(void, froze_page_sleep, (int milliseconds), { await Module.frozePage.sleep(milliseconds); });

// The program starts before the game's files have arrived (its first screen needs none): it
// waits here, should one still be on its way when the game opens it.
EM_ASYNC_JS(void, froze_page_file_wanted, (const char* name),
            { await Module.frozePage.fileWanted(UTF8ToString(name)); });

namespace froze {

namespace {

// The browser composites at the display's refresh; drawing more often than that is lost work.
constexpr double presentPeriodSeconds = 1.0 / 60.0;
// Timer lateness is remembered the same way; a page that was hidden (timers held back for a
// second) must not leave every later wait spinning.
constexpr double timerMarginSeconds = 0.0003;
constexpr double timerLatenessDecay = 0.95;
constexpr double maxTimerLatenessSeconds = 0.004;

// A still page may sleep as long as it has stood still, up to 30 s: each wake costs the browser
// far more than the game's pass (Firefox and WebKit spend 1 to 2.5 ms of CPU on one), and a key
// or another event of the page ends the sleep at once. Keys from a record are due at their
// recorded times whatever the page does: no slack then. A program that computes without waiting
// still lets the page handle its events every 50 ms; a wait lets it as it sleeps, and a yield
// before its first frame would only put that frame off. Frames go out during waits, where drawing
// costs the program no time; a program polls the keyboard often without waiting only while keys
// are queued, and waits soon after.
LoopPolicy pagePolicy(WebKeys keysFrom) {
    return LoopPolicy{.longestStillSlackSeconds = keysFrom == WebKeys::FromPage ? 30.0 : 0.0,
                      .longestBusyStretchSeconds = 0.05,
                      .waitsTakeInput = false,
                      .framesMayDelayFrameWaits = true,
                      .presentsDuringReads = false};
}

}  // namespace

// The page under the loop: its timers, its canvas, Web Audio; its key events come through the
// functions below while the program sleeps.
class WebDevice {
public:
    WebDevice(KeyInput& keys, OplCore core) : keys_(keys), audio_(core) {}

    KeyInput& keys() { return keys_; }
    WebAudio& audio() { return audio_; }
    void audioFailed() { audioFailed_ = true; }
    // A key or another event of the player's.
    void notePageEvent() { inputNews_ = true; }
    double timeOfDayAtStart() const { return timeOfDayAtStart_; }

    double now() const { return emscripten_get_now() / 1000.0 - start_; }
    // The page's events run only while the program sleeps: a sleep of no time lets them.
    void takeInput() { froze_page_sleep(0); }
    void sleepUntil(double until, bool precise);
    bool takeInputNews() { return std::exchange(inputNews_, false); }
    bool closeRequested() const { return false; }
    bool wantsPresent(const Screen& screen) const { return shown_.behind(screen); }
    bool present(const Screen& screen, double t) {
        const std::vector<PixelRect> changed = shown_.take(screen);
        if (changed.empty()) return false;
        static_assert(sizeof(PixelRect) == 4 * sizeof(int), "the page reads a rectangle as four ints");
        froze_page_present(shown_.pixels().data(), shown_.width(), shown_.height(), timeOfDayAt(timeOfDayAtStart_, t),
                           &changed.front().x, static_cast<int>(changed.size()));
        return true;
    }
    SoundSink* audioOutput() { return audioFailed_ ? nullptr : &audio_; }
    WebKeyboard& keyboard() { return keyboard_; }

private:
    KeyInput& keys_;
    double start_ = emscripten_get_now() / 1000.0;
    double timeOfDayAtStart_ = froze_page_time_of_day();
    WebKeyboard keyboard_;
    WebAudio audio_;
    bool audioFailed_ = false;
    // In the canvas's own layout, which it takes as it is.
    ShownFrame shown_{ShownFrame::Layout::rgbaBytes};
    double timerLateness_ = 0.0;  // how late timers fired lately
    bool inputNews_ = false;
};

// The browser's timers count whole milliseconds and fire a little late, the more so while it
// draws. A pause is timed precisely: a timer is asked for the wait less its recent lateness,
// and the rest is spent handing control to the browser and taking it back at once. A wait for
// the next frame of a polling loop may end a millisecond late (the loop counts from the frame,
// not from when it woke), and spinning there would cost the idle game its CPU.
void WebDevice::sleepUntil(double until, bool precise) {
    double milliseconds = (until - now()) * 1000.0;
    if (precise)
        milliseconds -= (timerLateness_ + timerMarginSeconds) * 1000.0;
    else
        milliseconds = std::ceil(milliseconds);
    if (milliseconds < 1.0) {
        froze_page_sleep(0);
        return;
    }
    const int asked = static_cast<int>(milliseconds);
    const double before = now();
    froze_page_sleep(asked);
    const double late = std::max(0.0, now() - before - asked / 1000.0);
    timerLateness_ = std::min(maxTimerLatenessSeconds, std::max(late, timerLateness_ * timerLatenessDecay));
}

struct WebBackend::State {
    State(OplCore core, WebKeys keysFrom) : loop(pagePolicy(keysFrom), presentPeriodSeconds, core) {}

    PresentLoop<WebDevice> loop;
    std::string screenText;
};

WebBackend::WebBackend(OplCore core, WebKeys keys) : state_(std::make_unique<State>(core, keys)) {
    state_->loop.device().audio().onWake([] { froze_page_wake_audio(); });
    froze_page_attach(state_.get());
}

WebBackend::~WebBackend() { froze_page_attach(nullptr); }

void WebBackend::attach(const Screen& screen, KeyInput& keys) { state_->loop.attach(screen, keys); }

double WebBackend::now() { return state_->loop.now(); }

double WebBackend::startTimeOfDay() { return state_->loop.device().timeOfDayAtStart(); }

void WebBackend::waitUntil(double deadline) { state_->loop.waitUntil(deadline); }

void WebBackend::keyboardRead(bool) { state_->loop.keyboardRead(); }

void WebBackend::fileWanted(const std::string& name) { froze_page_file_wanted(name.c_str()); }

SoundSink& WebBackend::sound() { return state_->loop.sound(); }

void WebBackend::finish(int status, const char* recordFile) {
    state_->loop.presentNow();
    state_->loop.detach();
    froze_page_finish(status, recordFile);
}

}  // namespace froze

// What the page calls, with the state froze_page_attach handed it.
extern "C" {

using froze::WebBackend;

// A key, or another event of the player's (froze_web_page_event), ends an idle wait: the page
// wakes the sleeping program after it.
EMSCRIPTEN_KEEPALIVE int froze_web_key_down(WebBackend::State* state, const char* key, const char* code,
                                            unsigned modifiers) {
    froze::WebDevice& page = state->loop.device();
    page.notePageEvent();
    return page.keyboard().press(key, code, modifiers, page.now(), page.keys()) ? 1 : 0;
}

EMSCRIPTEN_KEEPALIVE void froze_web_key_up(WebBackend::State* state, const char* code) {
    state->loop.device().notePageEvent();
    state->loop.device().keyboard().release(code);
}

EMSCRIPTEN_KEEPALIVE void froze_web_page_event(WebBackend::State* state) { state->loop.device().notePageEvent(); }

EMSCRIPTEN_KEEPALIVE void froze_web_release_keys(WebBackend::State* state) {
    state->loop.device().keyboard().releaseAll();
}

EMSCRIPTEN_KEEPALIVE void froze_web_audio_started(WebBackend::State* state, double latency) {
    state->loop.device().audio().setLatency(latency);
}

EMSCRIPTEN_KEEPALIVE void froze_web_audio_failed(WebBackend::State* state) { state->loop.device().audioFailed(); }

EMSCRIPTEN_KEEPALIVE void froze_web_fill_audio(WebBackend::State* state, float* out, int frames, double rate) {
    froze::WebDevice& page = state->loop.device();
    if (frames > 0) page.audio().fill(out, static_cast<std::size_t>(frames), rate, page.now());
}

// True when the page may stop its audio output until the game sounds again.
EMSCRIPTEN_KEEPALIVE int froze_web_audio_may_sleep(WebBackend::State* state) {
    return state->loop.device().audio().sleepIfSilent() ? 1 : 0;
}

// The screen as `text` and `attrs` print it, for tests and for the curious.
EMSCRIPTEN_KEEPALIVE const char* froze_web_screen_text(WebBackend::State* state) {
    const froze::Screen* screen = state->loop.screen();
    if (screen == nullptr) return "";
    froze::WebDevice& page = state->loop.device();
    const double time = froze::timeOfDayAt(page.timeOfDayAtStart(), page.now());
    state->screenText = froze::screenDumps(*screen, time);
    return state->screenText.c_str();
}

// The screen as a screenshot holds it, for the page's PNG: width and height (16 bits each, little
// endian), the 256 colours, then the pixels' attributes.
EMSCRIPTEN_KEEPALIVE const std::uint8_t* froze_web_screen_picture(WebBackend::State* state) {
    const froze::Screen* screen = state->loop.screen();
    return screen == nullptr ? nullptr : froze::screenPictureBytes(*screen);
}

}  // extern "C"
