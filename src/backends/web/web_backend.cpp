#include "backends/web/web_backend.h"

#include <emscripten/emscripten.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "backends/present/frame_pacing.h"
#include "backends/present/shown_frame.h"
#include "backends/present/stillness_slack.h"
#include "backends/web/web_audio.h"
#include "backends/web/web_keyboard.h"
#include "backends/web/web_screenshot.h"
#include "capture/screen_reader.h"
#include "machine/key_queue.h"
#include "machine/screen.h"
#include "sound/activity_noting_sink.h"
#include "sound/discarding_sound_sink.h"

// The page's side (web/page/page.js): Module.frozePage.

EM_JS(void, froze_page_attach, (void* state), { Module.frozePage.attach(state); });

// `timeOfDay`: when the frame went out, in the program's clock.
EM_JS(void, froze_page_present, (const void* rgba, int width, int height, double timeOfDay), {
    Module.frozePage.present(
        new ImageData(new Uint8ClampedArray(HEAPU8.buffer, rgba, width * height * 4), width, height), timeOfDay);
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
constexpr double presentPeriod = 1.0 / 60.0;
// Timer lateness is remembered the same way; a page that was hidden (timers held back for a
// second) must not leave every later wait spinning.
constexpr double timerMargin = 0.0003;
constexpr double timerLatenessDecay = 0.95;
constexpr double maxTimerLateness = 0.004;
// A program that computes without waiting still lets the page handle its events this often.
constexpr double longestBusyStretch = 0.05;
// A still page may sleep as long as it has stood still, up to this: each wake costs the browser
// far more than the game's pass (Firefox and WebKit spend 1 to 2.5 ms of CPU on one), and a key
// or another event of the page ends the sleep at once.
constexpr double longestIdleSlack = 30.0;

}  // namespace

struct WebBackend::State {
    State(OplCore core, WebKeys keysFrom) : keysFromPage(keysFrom == WebKeys::FromPage), audio(core) {}

    double now() const { return emscripten_get_now() / 1000.0 - start; }
    void sleepFor(double seconds, bool precise);
    // Draws the screen when it changed, a refresh has passed and a frame can be drawn before
    // `finishBy`; returns when the next frame may go out if one is waiting.
    double presentIfDue(double finishBy = INFINITY);
    // How much later than its deadline a wait for the next frame may end at `t`.
    double frameSlack(double t);
    // A key or another event of the player's ends an idle wait.
    // Returns when it came.
    double notePageEvent() {
        const double t = now();
        stillness.noteActivity(t);
        pageEventArrived = true;
        return t;
    }

    bool keysFromPage;
    double start = emscripten_get_now() / 1000.0;
    double timeOfDayAtStart = froze_page_time_of_day();
    WebKeyboard keyboard;
    WebAudio audio;
    DiscardingSoundSink silence;
    bool audioFailed = false;
    // What the game sounds goes through here, heard or not, so that a sounding game is not still.
    ActivityNotingSink sound;
    // In the canvas's own layout, which it takes as it is.
    ShownFrame shown{ShownFrame::Layout::rgbaBytes};
    const Screen* screen = nullptr;
    KeyQueue* keys = nullptr;
    KeyQueue unattachedKeys;
    FramePacing pacing{presentPeriod};
    double lastYield = 0.0;
    double timerLateness = 0.0;  // how late timers fired lately
    StillnessSlack stillness{longestIdleSlack};
    bool pageEventArrived = false;  // during the current wait
    std::string screenText;
};

// The browser's timers count whole milliseconds and fire a little late, the more so while it
// draws. A pause is timed precisely: a timer is asked for the wait less its recent lateness,
// and the rest is spent handing control to the browser and taking it back at once. A wait for
// the next frame of a polling loop may end a millisecond late (the loop counts from the frame,
// not from when it woke), and spinning there would cost the idle game its CPU.
void WebBackend::State::sleepFor(double seconds, bool precise) {
    double milliseconds = seconds * 1000.0;
    if (precise)
        milliseconds -= (timerLateness + timerMargin) * 1000.0;
    else
        milliseconds = std::ceil(milliseconds);
    if (milliseconds < 1.0) {
        froze_page_sleep(0);
        lastYield = now();
        return;
    }
    const int asked = static_cast<int>(milliseconds);
    const double before = now();
    froze_page_sleep(asked);
    lastYield = now();
    const double late = std::max(0.0, lastYield - before - asked / 1000.0);
    timerLateness = std::min(maxTimerLateness, std::max(late, timerLateness * timerLatenessDecay));
}

double WebBackend::State::presentIfDue(double finishBy) {
    if (screen == nullptr || !shown.behind(*screen)) return INFINITY;
    const double t = now();
    if (const std::optional<double> allowedAt = pacing.notBefore(t)) return *allowedAt;
    // A frame must not make a pause late; it goes out after the pause instead.
    if (!pacing.mayDraw(t, finishBy)) return INFINITY;
    if (shown.take(*screen).empty()) return INFINITY;
    froze_page_present(shown.pixels().data(), shown.width(), shown.height(), timeOfDayAt(timeOfDayAtStart, t));
    pacing.presented(t);
    stillness.noteActivity(t);
    pacing.noteCost(now() - t);
    return INFINITY;
}

double WebBackend::State::frameSlack(double t) {
    stillness.noteActivity(sound.lastEventEnd());
    const bool keyInPlay =
        !keysFromPage || !keys->empty() || keyboard.keyHeld() || (screen != nullptr && shown.behind(*screen));
    return stillness.frameSlack(t, keyInPlay);
}

WebBackend::WebBackend(OplCore core, WebKeys keys) : state_(std::make_unique<State>(core, keys)) {
    state_->keys = &state_->unattachedKeys;
    state_->audio.onWake([] { froze_page_wake_audio(); });
    froze_page_attach(state_.get());
}

WebBackend::~WebBackend() { froze_page_attach(nullptr); }

void WebBackend::attach(const Screen& screen, KeyQueue& keys) {
    state_->screen = &screen;
    state_->keys = &keys;
}

double WebBackend::now() { return state_->now(); }

double WebBackend::startTimeOfDay() { return state_->timeOfDayAtStart; }

void WebBackend::waitUntil(double deadline) {
    State& state = *state_;
    const double start = state.now();
    const bool precise = deadline - start > longestFrameWait;
    // A deadline already passed returns at once, slack or not: a loop that counts its frames
    // from its start (waitForKey) catches up after a late wake instead of sleeping every frame.
    const double latest = precise || start >= deadline ? deadline : deadline + state.frameSlack(start);
    state.pageEventArrived = false;
    for (;;) {
        state.keyboard.deliverRepeats(state.now(), *state.keys);
        // A pause must not end late for a frame; a polling loop's wait for its next frame may, or
        // a frame dearer than that wait would never go out.
        const double nextFrame = state.presentIfDue(precise ? deadline : INFINITY);
        const double t = state.now();
        const double end = state.pageEventArrived ? deadline : latest;
        if (t >= end) return;
        if (nextFrame < end)
            state.sleepFor(nextFrame - t, false);
        else
            state.sleepFor(end - t, precise);
    }
}

// Frames go out during waits, where drawing costs the program no time; a program polls the
// keyboard often without waiting only while keys are queued, and waits soon after.
void WebBackend::keyboardRead(bool) {
    State& state = *state_;
    if (state.now() - state.lastYield > longestBusyStretch) state.sleepFor(0.0, false);
    state.keyboard.deliverRepeats(state.now(), *state.keys);
}

void WebBackend::fileWanted(const std::string& name) { froze_page_file_wanted(name.c_str()); }

SoundSink& WebBackend::sound() {
    State& state = *state_;
    if (state.audioFailed)
        state.sound.forwardTo(state.silence);
    else
        state.sound.forwardTo(state.audio);
    return state.sound;
}

void WebBackend::finish(int status, const char* recordFile) {
    State& state = *state_;
    state.pacing.allowNextAtOnce();
    state.presentIfDue();
    state.keys = &state.unattachedKeys;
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
    const double pressedAt = state->notePageEvent();
    return state->keyboard.press(key, code, modifiers, pressedAt, *state->keys) ? 1 : 0;
}

EMSCRIPTEN_KEEPALIVE void froze_web_key_up(WebBackend::State* state, const char* code) {
    state->notePageEvent();
    state->keyboard.release(code);
}

EMSCRIPTEN_KEEPALIVE void froze_web_page_event(WebBackend::State* state) { state->notePageEvent(); }

EMSCRIPTEN_KEEPALIVE void froze_web_release_keys(WebBackend::State* state) { state->keyboard.releaseAll(); }

EMSCRIPTEN_KEEPALIVE void froze_web_audio_started(WebBackend::State* state, double latency) {
    state->audio.setLatency(latency);
}

EMSCRIPTEN_KEEPALIVE void froze_web_audio_failed(WebBackend::State* state) { state->audioFailed = true; }

EMSCRIPTEN_KEEPALIVE void froze_web_fill_audio(WebBackend::State* state, float* out, int frames, double rate) {
    if (frames > 0) state->audio.fill(out, static_cast<std::size_t>(frames), rate, state->now());
}

// True when the page may stop its audio output until the game sounds again.
EMSCRIPTEN_KEEPALIVE int froze_web_audio_may_sleep(WebBackend::State* state) {
    return state->audio.sleepIfSilent() ? 1 : 0;
}

// The screen as `text` and `attrs` print it, for tests and for the curious.
EMSCRIPTEN_KEEPALIVE const char* froze_web_screen_text(WebBackend::State* state) {
    if (state->screen == nullptr) return "";
    const double time = froze::timeOfDayAt(state->timeOfDayAtStart, state->now());
    state->screenText = froze::textDump(*state->screen, time) + froze::attributeDump(*state->screen, time);
    return state->screenText.c_str();
}

// The screen as a screenshot holds it, for the page's PNG: width and height (16 bits each, little
// endian), the 256 colours, then the pixels' attributes.
EMSCRIPTEN_KEEPALIVE const std::uint8_t* froze_web_screen_picture(WebBackend::State* state) {
    return state->screen == nullptr ? nullptr : froze::screenPictureBytes(*state->screen);
}

}  // extern "C"
