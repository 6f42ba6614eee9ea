#include "backends/window/sdl_backend.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string_view>
#include <utility>

#include "backends/present/present_loop.h"
#include "backends/window/sdl_audio.h"
#include "backends/window/sdl_gamepad.h"
#include "backends/window/sdl_keyboard.h"
#include "backends/window/sdl_presenter.h"
#include "backends/window/window_events.h"
#include "backends/window/window_screenshot.h"
#include "backends/window/window_settings_keeper.h"
#include "backends/window/x11/x11_watch.h"
#include "host/clock.h"
#include "machine/key_queue.h"
#include "machine/screen.h"

namespace froze {

namespace {

// The final screen looks for news this often when nothing else wakes it.
constexpr double holdingWakeSeconds = 0.25;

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

// The window under the loop: SDL's events, the presenter, the audio device.
class SdlDevice {
public:
    SdlDevice(KeyInput& keys, OplCore core) : keys_(keys), audio_(core, [this] { return now(); }) {}

    // False, with `error` set, when no window can be opened.
    bool open(std::string& error) {
        if (!presenter_.open(error)) return false;
        X11Watch::watch(presenter_.window());
        events_.emplace(presenter_.window());
        return true;
    }
    double refreshPeriod() const { return presenter_.refreshPeriod(); }
    void showing(const Screen& screen) { screen_ = &screen; }
    void saveScreenshotsIn(const std::filesystem::path& folder) { screenshotFolder_ = folder; }
    // Any key typed since last asked (the final screen waits for one).
    bool takeKeyPress() { return std::exchange(keyPressed_, false); }

    double now() const { return monotonicSeconds() - start_; }
    void takeInput() {
        events_->pump();
        gamepad_.poll(now());
        handleEvents();
    }
    // A pad has no wait of its own: while one is there, a sleep ends when it is to be looked at.
    void sleepUntil(double until, bool precise) {
        const double padLook = gamepad_.nextLook();
        events_->sleepUntil(start_ + std::min(until, padLook), precise && until <= padLook);
        handleEvents();
    }
    bool takeInputNews() { return std::exchange(inputNews_, false); }
    bool closeRequested() const { return closeRequested_; }
    bool wantsPresent(const Screen& screen) const { return presenter_.wantsPresent(screen); }
    bool present(const Screen& screen, double) {
        if (!presenter_.present(screen)) return false;
        if (!audioOpened_) {
            audioOpened_ = true;
            // Opening the device can take a tenth of a second; the window comes first. Sound
            // made until then waits in the mixer.
            std::string why;
            if (!audio_.open(why))
                std::fprintf(stderr, "froze: no sound device to play on (%s): the game plays silent\n", why.c_str());
        }
        return true;
    }
    SoundSink* audioOutput() { return !audioOpened_ || audio_.active() ? &audio_.output() : nullptr; }
    const AudioDeviceKeeper* audioKeeper() const { return audio_.keeper(); }
    SdlKeyboard& keyboard() { return keyboard_; }
    // At open: the window's size, place, full screen and volume. At the end: them as they are now.
    void applySettings(const WindowSettings& settings) {
        windowSettings_.apply(presenter_.window(), audio_.volume(), settings);
        presenter_.keepWholePixels(settings.wholePixelsOnly);
        gamepad_.setKeys(settings.padKeys);
    }
    WindowSettings currentSettings() { return windowSettings_.current(presenter_.window()); }

private:
    void handle(const SDL_Event& event);
    // Handles what SDL's queue holds.
    void handleEvents();

    KeyInput& keys_;
    double start_ = monotonicSeconds();
    SdlPresenter presenter_;
    std::optional<WindowEvents> events_;  // once the window is there
    SdlKeyboard keyboard_;
    SdlGamepad gamepad_;
    SdlAudio audio_;
    WindowSettingsKeeper windowSettings_;
    const Screen* screen_ = nullptr;
    std::filesystem::path screenshotFolder_ = ".";
    bool audioOpened_ = false;
    bool closeRequested_ = false;
    bool keyPressed_ = false;
    bool inputNews_ = false;
};

void SdlDevice::handle(const SDL_Event& event) {
    if (SdlGamepad::isPadEvent(event)) {
        const SdlGamepad::News news = gamepad_.handle(event, now(), keyboard_, keys_);
        if (news != SdlGamepad::News::none) inputNews_ = true;
        if (news == SdlGamepad::News::pressed) keyPressed_ = true;
        return;
    }
    switch (event.type) {
        case SDL_QUIT: closeRequested_ = true; return;
        case SDL_WINDOWEVENT:
            switch (event.window.event) {
                case SDL_WINDOWEVENT_CLOSE: closeRequested_ = true; break;
                case SDL_WINDOWEVENT_FOCUS_LOST: keyboard_.releaseAll(); break;
                case SDL_WINDOWEVENT_EXPOSED:
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                case SDL_WINDOWEVENT_RESTORED:
                case SDL_WINDOWEVENT_SHOWN: presenter_.invalidate(); break;
                default: break;
            }
            return;
        case SDL_SYSWMEVENT:
            X11Watch::handle(event);
            if (X11Watch::windowLost()) closeRequested_ = true;
            return;
        case SDL_RENDER_TARGETS_RESET: presenter_.renderReset(false); return;
        case SDL_RENDER_DEVICE_RESET: presenter_.renderReset(true); return;
        case SDL_KEYDOWN:
            if (SdlKeyboard::isHostKey(event.key)) {
                if (event.key.repeat == 0) {
                    if (isScreenshotKey(event.key)) {
                        if (screen_ != nullptr) presenter_.showNote(saveWindowScreenshot(*screen_, screenshotFolder_));
                    } else if (WindowSettingsKeeper::isVolumeKey(event.key))
                        presenter_.showNote(windowSettings_.volumeKey(event.key, audio_.volume()));
                    else
                        presenter_.toggleFullscreen();
                }
                return;
            }
            if (event.key.repeat == 0 && !SdlKeyboard::isModifier(event.key.keysym.sym)) keyPressed_ = true;
            inputNews_ = true;
            keyboard_.handle(event, now(), keys_);
            return;
        case SDL_KEYUP:
        case SDL_TEXTINPUT:
            inputNews_ = true;
            keyboard_.handle(event, now(), keys_);
            return;
        default: return;
    }
}

void SdlDevice::handleEvents() {
    SDL_Event event;
    while (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) handle(event);
    if (X11Watch::windowLost()) closeRequested_ = true;
}

struct SdlBackend::State {
    explicit State(OplCore core) : loop(windowPolicy, 1.0 / 60.0, core) {}

    // A still window wakes a few times a second: any key ends its sleep on the X connection.
    static constexpr LoopPolicy windowPolicy{.longestStillSlackSeconds = 0.25};

    double timeOfDayAtStart = localTimeOfDay();
    PresentLoop<SdlDevice> loop;  // at the display's refresh once the window is there
};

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
    if (!state->loop.device().open(error)) {
        state.reset();
        SDL_Quit();
        return nullptr;
    }
    state->loop.setRefreshPeriod(state->loop.device().refreshPeriod());
    SDL_StartTextInput();
    return std::unique_ptr<SdlBackend>(new SdlBackend(std::move(state)));
}

SdlBackend::SdlBackend(std::unique_ptr<State> state) : state_(std::move(state)) {}

SdlBackend::~SdlBackend() {
    state_.reset();
    if (X11Watch::windowLost())
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    else
        SDL_Quit();
}

void SdlBackend::attach(const Screen& screen, KeyInput& keys) {
    state_->loop.attach(screen, keys);
    state_->loop.device().showing(screen);
}

double SdlBackend::now() { return state_->loop.now(); }

double SdlBackend::startTimeOfDay() { return state_->timeOfDayAtStart; }

void SdlBackend::waitUntil(double deadline) { state_->loop.waitUntil(deadline); }

void SdlBackend::keyboardRead(bool) { state_->loop.keyboardRead(); }

SoundSink& SdlBackend::sound() { return state_->loop.sound(); }

void SdlBackend::holdFinalScreen() {
    PresentLoop<SdlDevice>& loop = state_->loop;
    loop.detach();
    loop.device().takeKeyPress();
    while (!loop.device().closeRequested() && !loop.device().takeKeyPress()) loop.idle(holdingWakeSeconds);
}

std::optional<double> SdlBackend::firstPresentTime() const { return state_->loop.firstPresentTime(); }

std::uint64_t SdlBackend::waitsCutShortByInput() const { return state_->loop.waitsCutShortByInput(); }

const AudioDeviceKeeper* SdlBackend::audioDevice() const { return state_->loop.device().audioKeeper(); }

void SdlBackend::saveScreenshotsIn(const std::filesystem::path& folder) {
    state_->loop.device().saveScreenshotsIn(folder);
}

void SdlBackend::applySettings(const WindowSettings& settings) { state_->loop.device().applySettings(settings); }

WindowSettings SdlBackend::currentSettings() const { return state_->loop.device().currentSettings(); }

}  // namespace froze
