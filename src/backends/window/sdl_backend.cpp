#include "backends/window/sdl_backend.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <optional>
#include <string_view>

#include "backends/present/frame_pacing.h"
#include "backends/present/stillness_slack.h"
#include "backends/window/sdl_audio.h"
#include "backends/window/sdl_keyboard.h"
#include "backends/window/sdl_presenter.h"
#include "backends/window/window_events.h"
#include "backends/window/window_screenshot.h"
#include "backends/window/window_settings_keeper.h"
#include "backends/window/x11/x11_watch.h"
#include "host/clock.h"
#include "machine/key_queue.h"
#include "machine/program_end.h"
#include "machine/screen.h"
#include "sound/activity_noting_sink.h"
#include "sound/discarding_sound_sink.h"

namespace froze {

namespace {

// The final screen looks for news this often when nothing else wakes it.
constexpr double holdingWake = 0.25;

// SDL falls back to drivers that draw nowhere; a window nobody sees is no window, unless asked
// for by name.
bool hasDisplay() {
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver == nullptr) return false;
    const std::string_view name(driver);
    const char* asked = SDL_getenv("SDL_VIDEODRIVER");
    return (name != "offscreen" && name != "dummy") || (asked != nullptr && name == asked);
}

}  // namespace

struct SdlBackend::State {
    explicit State(OplCore core) : audio(core, [this] { return now(); }) {}

    double now() const { return monotonicSeconds() - start; }

    void handle(const SDL_Event& event);
    // Handles what SDL's queue holds.
    void handleEvents();
    // Takes in the window system's news and handles it.
    void pumpEvents();
    // Sleeps until an event comes or program time reaches `until` (`precise`: see
    // WindowEvents::sleepUntil), and handles what came.
    void waitForEvent(double until, bool precise);
    // Presents when the screen or the window has news, a display refresh has passed since the
    // last frame and a frame can be drawn before `finishBy`; returns when the next frame may go
    // out if one is still waiting.
    std::optional<double> presentIfDue(double finishBy = std::numeric_limits<double>::infinity());
    // How much later than its deadline a wait for the next frame may end at `t`.
    double frameSlack(double t);

    double start = monotonicSeconds();
    double timeOfDayAtStart = localTimeOfDay();
    SdlPresenter presenter;
    std::optional<WindowEvents> events;  // once the window is there
    SdlKeyboard keyboard;
    SdlAudio audio;
    WindowSettingsKeeper windowSettings;
    DiscardingSoundSink silence;
    ActivityNotingSink sound;
    // A still window wakes a few times a second: any key ends its sleep on the X connection.
    StillnessSlack stillness{0.25};
    const Screen* screen = nullptr;
    std::filesystem::path screenshotFolder = ".";
    KeyQueue* keys = nullptr;
    KeyQueue unattachedKeys;
    FramePacing pacing{1.0 / 60.0};  // at the display's refresh once the window is there
    std::optional<double> firstPresent;  // the audio device is opened then
    bool closeRequested = false;
    bool keyPressed = false;  // any key typed since holdFinalScreen began looking
    bool keyArrived = false;  // a key event came during the current wait
};

void SdlBackend::State::handle(const SDL_Event& event) {
    switch (event.type) {
        case SDL_QUIT:
            closeRequested = true;
            return;
        case SDL_WINDOWEVENT:
            switch (event.window.event) {
                case SDL_WINDOWEVENT_CLOSE: closeRequested = true; break;
                case SDL_WINDOWEVENT_FOCUS_LOST: keyboard.releaseAll(); break;
                case SDL_WINDOWEVENT_EXPOSED:
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                case SDL_WINDOWEVENT_RESTORED:
                case SDL_WINDOWEVENT_SHOWN: presenter.invalidate(); break;
                default: break;
            }
            return;
        case SDL_SYSWMEVENT:
            X11Watch::handle(event);
            if (X11Watch::windowLost()) closeRequested = true;
            return;
        case SDL_RENDER_TARGETS_RESET: presenter.renderReset(false); return;
        case SDL_RENDER_DEVICE_RESET: presenter.renderReset(true); return;
        case SDL_KEYDOWN:
            if (SdlKeyboard::isHostKey(event.key)) {
                if (event.key.repeat == 0) {
                    if (isScreenshotKey(event.key)) {
                        if (screen != nullptr) presenter.showNote(saveWindowScreenshot(*screen, screenshotFolder));
                    } else if (WindowSettingsKeeper::isVolumeKey(event.key))
                        presenter.showNote(windowSettings.volumeKey(event.key, audio.volume()));
                    else presenter.toggleFullscreen();
                }
                return;
            }
            if (event.key.repeat == 0 && !SdlKeyboard::isModifier(event.key.keysym.sym)) keyPressed = true;
            keyArrived = true;
            stillness.noteActivity(now());
            keyboard.handle(event, now(), *keys);
            return;
        case SDL_KEYUP:
        case SDL_TEXTINPUT:
            keyArrived = true;
            stillness.noteActivity(now());
            keyboard.handle(event, now(), *keys);
            return;
        default:
            return;
    }
}

void SdlBackend::State::handleEvents() {
    SDL_Event event;
    while (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) handle(event);
    if (X11Watch::windowLost()) closeRequested = true;
}

void SdlBackend::State::pumpEvents() {
    const double t = now();
    events->pump();
    handleEvents();
    keyboard.deliverRepeats(t, *keys);
}

void SdlBackend::State::waitForEvent(double until, bool precise) {
    events->sleepUntil(start + until, precise);
    handleEvents();
}

std::optional<double> SdlBackend::State::presentIfDue(double finishBy) {
    if (screen == nullptr || !presenter.wantsPresent(*screen)) return std::nullopt;
    const double t = now();
    if (const std::optional<double> allowedAt = pacing.notBefore(t)) return allowedAt;
    // A frame must not make a pause late; it goes out after the pause instead.
    if (!pacing.mayDraw(t, finishBy)) return std::nullopt;
    const bool presented = presenter.present(*screen);
    pacing.noteCost(now() - t);
    if (presented) {
        pacing.presented(t);
        stillness.noteActivity(t);
        if (!firstPresent) {
            firstPresent = t;
            // Opening the device can take a tenth of a second; the window comes first. Sound
            // made until then waits in the mixer.
            std::string why;
            if (!audio.open(why))
                std::fprintf(stderr, "froze: no sound device to play on (%s): the game plays silent\n", why.c_str());
        }
    }
    return std::nullopt;
}

double SdlBackend::State::frameSlack(double t) {
    stillness.noteActivity(sound.lastEventEnd());
    const bool keyInPlay = !keys->empty() || keyboard.keyHeld() || (screen != nullptr && presenter.wantsPresent(*screen));
    return stillness.frameSlack(t, keyInPlay);
}

std::unique_ptr<SdlBackend> SdlBackend::open(OplCore core, std::string& error) {
    // The window surface that SDL's software renderer draws into is the system's own, never one
    // emulated through an accelerated renderer (a GL driver alone takes some 80 MB).
    SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_DEFAULT);
    X11Watch::takeErrors();
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        error = SDL_GetError();
        return nullptr;
    }
    if (!hasDisplay()) {
        SDL_Quit();
        error = "no display found";
        return nullptr;
    }
    auto state = std::make_unique<State>(core);
    if (!state->presenter.open(error)) {
        state.reset();
        SDL_Quit();
        return nullptr;
    }
    X11Watch::watch(state->presenter.window());
    state->events.emplace(state->presenter.window());
    state->pacing.setRefreshPeriod(state->presenter.refreshPeriod());
    state->keys = &state->unattachedKeys;
    SDL_StartTextInput();
    return std::unique_ptr<SdlBackend>(new SdlBackend(std::move(state)));
}

SdlBackend::SdlBackend(std::unique_ptr<State> state) : state_(std::move(state)) {}

SdlBackend::~SdlBackend() {
    state_.reset();
    if (X11Watch::windowLost()) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    else SDL_Quit();
}

void SdlBackend::attach(const Screen& screen, KeyQueue& keys) {
    state_->screen = &screen;
    state_->keys = &keys;
}

// The program's clock counts whole microseconds: far finer than anything the game times, and a
// session record writes such a reading in a few digits.
double SdlBackend::now() { return std::round(state_->now() * 1e6) / 1e6; }

double SdlBackend::startTimeOfDay() { return state_->timeOfDayAtStart; }

void SdlBackend::waitUntil(double deadline) {
    State& state = *state_;
    // A pause ends on time to the tenth of a millisecond; a polling loop's wait for its next
    // frame is let end a little later, for one wake-up less.
    const double start = state.now();
    const bool pause = deadline - start > longestFrameWait;
    // A deadline already passed returns at once, slack or not: a loop that counts its frames
    // from its start (waitForKey) catches up after a late wake instead of sleeping every frame.
    const double latest = pause || start >= deadline ? deadline : deadline + state.frameSlack(start);
    state.keyArrived = false;
    for (;;) {
        state.pumpEvents();
        if (state.closeRequested) throw ProgramEnd{0, {}};
        const std::optional<double> nextFrame = state.presentIfDue(deadline);
        double end = state.keyArrived ? deadline : latest;
        if (state.now() >= end) return;
        if (nextFrame && *nextFrame < end)
            state.waitForEvent(*nextFrame, false);
        else
            state.waitForEvent(end, pause);
        // A frame still due goes out after the deadline, never before it.
        end = state.keyArrived ? deadline : latest;
        if (state.now() >= end) return;
    }
}

void SdlBackend::keyboardRead(bool) {
    State& state = *state_;
    state.pumpEvents();
    if (state.closeRequested) throw ProgramEnd{0, {}};
    state.presentIfDue();
}

SoundSink& SdlBackend::sound() {
    State& state = *state_;
    if (!state.firstPresent || state.audio.active())
        state.sound.forwardTo(state.audio.mixer());
    else
        state.sound.forwardTo(state.silence);
    return state.sound;
}

void SdlBackend::holdFinalScreen() {
    State& state = *state_;
    state.keys = &state.unattachedKeys;
    state.keyPressed = false;
    while (!state.closeRequested && !state.keyPressed) {
        state.pumpEvents();
        const std::optional<double> nextFrame = state.presentIfDue();
        state.waitForEvent(nextFrame ? *nextFrame : state.now() + holdingWake, false);
    }
}

std::optional<double> SdlBackend::firstPresentTime() const { return state_->firstPresent; }

void SdlBackend::saveScreenshotsIn(const std::filesystem::path& folder) { state_->screenshotFolder = folder; }

void SdlBackend::applySettings(const WindowSettings& settings) {
    state_->windowSettings.apply(state_->presenter.window(), state_->audio.volume(), settings);
}

WindowSettings SdlBackend::currentSettings() const {
    return state_->windowSettings.current(state_->presenter.window());
}

}  // namespace froze
