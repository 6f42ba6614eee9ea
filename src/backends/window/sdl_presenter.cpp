#include "backends/window/sdl_presenter.h"

#include "backends/window/renderer_picture.h"
#include "backends/window/surface_picture.h"
#include "backends/window/window_icon.h"
#include "backends/window/x11_picture.h"
#include "backends/window/x11_watch.h"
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
    if (usable.w * 9 / 10 >= 2 * baseWidth && usable.h * 9 / 10 >= 2 * baseHeight) {
        width *= 2;
        height *= 2;
    }
}

}  // namespace

void SdlPresenter::setIcon() {
    const WindowIcon& icon = windowIcon();
    // SDL only reads the pixels, and copies them into the window's property.
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint8_t*>(icon.rgba), icon.size, icon.size,
                                                              32, icon.size * 4, SDL_PIXELFORMAT_RGBA32);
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
    if (!picture_) picture_ = RendererPicture::create(window_, error);
    if (!picture_) return false;
    SDL_DisplayMode mode;
    const int display = SDL_GetWindowDisplayIndex(window_);
    if (SDL_GetCurrentDisplayMode(display < 0 ? 0 : display, &mode) == 0 && mode.refresh_rate > 0)
        refreshPeriod_ = 1.0 / mode.refresh_rate;
    return true;
}

SdlPresenter::~SdlPresenter() {
    picture_.reset();
    if (window_ != nullptr && !X11Watch::windowLost()) SDL_DestroyWindow(window_);
}

bool SdlPresenter::wantsPresent(const Screen& screen) const {
    return windowDirty_ || !shownAny_ || screen.version() != shownVersion_;
}

void SdlPresenter::renderReset(bool allTextures) {
    picture_->lost(allTextures);
    windowDirty_ = true;
}

std::vector<PixelRect> SdlPresenter::takeFrame(const Screen& screen) {
    // The game redraws every pass; only what really changed costs anything. The text screen is
    // compared by its cells, which are far cheaper than its drawn pixels.
    if (screen.mode() == 0) {
        cells_.clear();
        for (int row = 1; row <= screen.rows(); ++row) {
            for (int column = 1; column <= screen.columns(); ++column) {
                const TextCell& cell = screen.cell(row, column);
                cells_.push_back(static_cast<std::uint16_t>(cell.character << 8 | cell.attribute));
            }
        }
        if (shownAny_ && cells_ == shownCells_ && frame_.shows(screen.pixelWidth(), screen.pixelHeight(), screen.palette()))
            return {};
        shownCells_.swap(cells_);
    } else {
        shownCells_.clear();
    }
    screen.renderAttributes(attributes_);
    return frame_.take(attributes_, screen.pixelWidth(), screen.pixelHeight(), screen.palette());
}

bool SdlPresenter::present(const Screen& screen) {
    std::vector<PixelRect> changed;
    if (!shownAny_ || screen.version() != shownVersion_) {
        changed = takeFrame(screen);
        shownVersion_ = screen.version();
    }
    if (frame_.width() == 0) return false;
    if (shownAny_ && changed.empty() && !windowDirty_) return false;
    if (!picture_->show(frame_, changed, windowDirty_ || !shownAny_)) return false;
    windowDirty_ = false;
    shownAny_ = true;
    return true;
}

void SdlPresenter::toggleFullscreen() {
    const bool fullscreen = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0;
    SDL_SetWindowFullscreen(window_, fullscreen ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    windowDirty_ = true;
}

}  // namespace froze
