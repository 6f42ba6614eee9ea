/*
 * Opens the game's SDL window and keeps it showing the screen. Opening settles on one way of
 * drawing, which the later drawing calls rely on, so it must succeed before them. Each present
 * takes the screen into a kept frame, lays the note over it and hands the changed rectangles on to
 * be drawn. Two flags, one for a window that needs repainting and one for a first picture already
 * shown, decide when the whole picture is drawn instead.
 */
#include "backends/window/sdl_presenter.h"

#include "backends/window/renderer_picture.h"
#include "backends/window/surface_picture.h"
#include "backends/window/window_icon.h"
#include "backends/window/x11/x11_picture.h"
#include "backends/window/x11/x11_watch.h"
#include "host/clock.h"
#include "machine/screen.h"

namespace froze {

namespace {

constexpr const char* windowTitle = "TundRalia FroZe";
constexpr int baseWidth = 640, baseHeight = 480;

// The first size that fits the desktop: twice the VGA picture when there is room.
void initialWindowSize(int& width, int& height) {
    width = baseWidth;
    height = baseHeight;
    SDL_Rect usable;
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0) return;
    // Doubling needs 1280x960 within nine tenths of the usable desktop: 1920x1080 leaves 1728x972
    // and doubles, while 1366x768 leaves 1229x691 and stays at 640x480.
    if (usable.w * 9 / 10 >= 2 * baseWidth && usable.h * 9 / 10 >= 2 * baseHeight) {
        width *= 2;
        height *= 2;
    }
}

}  // namespace

void SdlPresenter::setIcon() {
    const WindowIcon& icon = windowIcon();
    // SDL only reads the pixels, and copies them into the window's property.
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint8_t*>(icon.rgba), icon.size,
                                                              icon.size, 32, icon.size * 4, SDL_PIXELFORMAT_RGBA32);
    if (surface == nullptr) return;
    SDL_SetWindowIcon(window_, surface);
    SDL_FreeSurface(surface);
}

bool SdlPresenter::open(std::string& error) {
    int width = 0, height = 0;
    initialWindowSize(width, height);
    window_ = SDL_CreateWindow(windowTitle, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                               SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (window_ == nullptr) {
        error = std::string("cannot create the window: ") + SDL_GetError();
        return false;
    }
    SDL_SetWindowMinimumSize(window_, 320, 240);
    setIcon();
    // Cheapest first: the X server, a GPU, software into the window's surface. A renderer named in
    // SDL_RENDER_DRIVER is taken as asked for.
    if (SDL_getenv("SDL_RENDER_DRIVER") == nullptr) {
        picture_ = X11Picture::create(window_);
        if (!picture_) picture_ = RendererPicture::createAccelerated(window_);
        if (!picture_) picture_ = SurfacePicture::create(window_);
    }
    // Reached without a picture when a driver was named or when all three attempts above gave
    // none; this is the attempt that gets `error` to fill in.
    if (!picture_) picture_ = RendererPicture::create(window_, error);
    if (!picture_) return false;
    SDL_DisplayMode mode;
    const int display = SDL_GetWindowDisplayIndex(window_);
    // SDL gives a rate of 0 when it does not know it, and the period then stays at 1/60 second;
    // 144 Hz gives about 6.9 ms.
    if (SDL_GetCurrentDisplayMode(display < 0 ? 0 : display, &mode) == 0 && mode.refresh_rate > 0)
        refreshPeriod_ = 1.0 / mode.refresh_rate;
    return true;
}

SdlPresenter::~SdlPresenter() {
    // The picture draws into the window, so it goes first; left to the member's own destruction,
    // it would outlive the window.
    picture_.reset();
    if (window_ != nullptr && !X11Watch::windowLost()) SDL_DestroyWindow(window_);
}

bool SdlPresenter::wantsPresent(const Screen& screen) const {
    return windowDirty_ || !shownAny_ || frame_.behind(screen) || note_.due(monotonicSeconds());
}

void SdlPresenter::renderReset(bool allTextures) {
    picture_->lost(allTextures);
    windowDirty_ = true;
}

bool SdlPresenter::present(const Screen& screen) {
    std::vector<PixelRect> changed = frame_.take(screen);
    if (frame_.width() == 0) return false;
    note_.drawOver(frame_, changed, monotonicSeconds());
    if (shownAny_ && changed.empty() && !windowDirty_) return false;
    if (!picture_->show(frame_, changed, windowDirty_ || !shownAny_)) return false;
    // Reached only after a successful show, so a full repaint that failed is still wanted at the
    // next present.
    windowDirty_ = false;
    shownAny_ = true;
    return true;
}

void SdlPresenter::showNote(const std::string& text) { note_.show(text, monotonicSeconds()); }

void SdlPresenter::keepWholePixels(bool wholePixelsOnly) {
    picture_->keepWholePixels(wholePixelsOnly);
    windowDirty_ = true;
}

void SdlPresenter::toggleFullscreen() {
    // SDL_WINDOW_FULLSCREEN_DESKTOP contains the SDL_WINDOW_FULLSCREEN bit, so this test also
    // recognises the mode set below.
    const bool fullscreen = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0;
    SDL_SetWindowFullscreen(window_, fullscreen ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    windowDirty_ = true;
}

}  // namespace froze
