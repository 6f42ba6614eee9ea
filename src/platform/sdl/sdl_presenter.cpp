/*
 * Shows a Screen in an SDL window through two textures: the frame at its own size, and a
 * whole-number upscale of it that is drawn into a centred 4:3 rectangle. present drives this: a
 * new screen version goes through takeFrame, a changed picture marks the target dirty, and the
 * window is painted only when something needs it. open has to succeed before anything is drawn,
 * and textures dropped by renderReset are built again by the next present.
 */
#include "platform/sdl/sdl_presenter.h"

#include <algorithm>

#include "platform/screen.h"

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
    // The doubled window must fit in nine tenths of the usable area, so 1280 x 960 needs at least
    // 1423 x 1067.
    if (usable.w * 9 / 10 >= 2 * baseWidth && usable.h * 9 / 10 >= 2 * baseHeight) {
        width *= 2;
        height *= 2;
    }
}

// The largest 4:3 rectangle in the middle of `width` x `height`.
SDL_Rect pictureRect(int width, int height) {
    SDL_Rect rect;
    // Cross-multiplying compares the shapes without fractions: 1920 x 1080 gives 5760 against
    // 4320, so the height decides and the picture is 1440 x 1080 at x = 240.
    if (static_cast<long>(width) * 3 >= static_cast<long>(height) * 4) {
        rect.h = height;
        rect.w = height * 4 / 3;
    } else {
        rect.w = width;
        rect.h = width * 3 / 4;
    }
    rect.x = (width - rect.w) / 2;
    rect.y = (height - rect.h) / 2;
    return rect;
}

// The whole-number factor that brings `size` nearest to `wanted` (at least 1, within `limit`):
// the linear step then scales by no more than 1.5 either way, which keeps edges crisp.
int upscaleFactor(int size, int wanted, int limit) {
    // Adding half of size rounds to the nearest factor: 320 towards 1440 gives 1600 / 320 = 5.
    int factor = std::max(1, (wanted + size / 2) / size);
    // A limit of 0 means that the largest texture size is not known, and is not applied.
    if (limit > 0) factor = std::max(1, std::min(factor, limit / size));
    return factor;
}

}  // namespace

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
    renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE);
    // The second try accepts any renderer SDL can make, even one without target textures; present
    // checks for that.
    if (renderer_ == nullptr) renderer_ = SDL_CreateRenderer(window_, -1, 0);
    if (renderer_ == nullptr) {
        error = std::string("cannot draw into the window: ") + SDL_GetError();
        return false;
    }
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(renderer_, &info) == 0) {
        maxTextureWidth_ = info.max_texture_width;
        maxTextureHeight_ = info.max_texture_height;
    }
    SDL_DisplayMode mode;
    const int display = SDL_GetWindowDisplayIndex(window_);
    // SDL reports a rate of 0 when it is unknown; the default period of 1/60 second then stays.
    if (SDL_GetCurrentDisplayMode(display < 0 ? 0 : display, &mode) == 0 && mode.refresh_rate > 0)
        refreshPeriod_ = 1.0 / mode.refresh_rate;
    return true;
}

SdlPresenter::~SdlPresenter() {
    // Textures go first, because destroying the renderer frees them too and would leave these
    // pointers dangling.
    if (target_ != nullptr) SDL_DestroyTexture(target_);
    if (frame_ != nullptr) SDL_DestroyTexture(frame_);
    if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
    if (window_ != nullptr) SDL_DestroyWindow(window_);
}

bool SdlPresenter::wantsPresent(const Screen& screen) const {
    // True does not promise a paint: present may still find that a new version holds the same
    // picture.
    return windowDirty_ || !shownAny_ || screen.version() != shownVersion_;
}

void SdlPresenter::renderReset(bool allTextures) {
    if (allTextures) {
        if (frame_ != nullptr) SDL_DestroyTexture(frame_);
        if (target_ != nullptr) SDL_DestroyTexture(target_);
        frame_ = target_ = nullptr;
        frameWidth_ = frameHeight_ = targetWidth_ = targetHeight_ = 0;
        // Makes present call takeFrame again even if the screen's version has not moved.
        shownAny_ = false;
        shownFrame_.forget();
    }
    // A lost target keeps its texture but not its contents, so it has to be drawn again from
    // frame_.
    targetDirty_ = true;
    windowDirty_ = true;
}

bool SdlPresenter::takeFrame(const Screen& screen) {
    // The game redraws every pass; only a picture that really changed costs an upload.
    if (!shownFrame_.update(screen) && frame_ != nullptr) return false;
    const int width = shownFrame_.width(), height = shownFrame_.height();
    if (width == 0 || height == 0) return false;
    if (frame_ == nullptr || width != frameWidth_ || height != frameHeight_) {
        if (frame_ != nullptr) SDL_DestroyTexture(frame_);
        frame_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, width, height);
        if (frame_ == nullptr) return false;
        SDL_SetTextureScaleMode(frame_, SDL_ScaleModeNearest);
        frameWidth_ = width;
        frameHeight_ = height;
    }
    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(frame_, nullptr, &pixels, &pitch) != 0) return false;
    const std::vector<std::uint32_t>& colours = shownFrame_.colours();
    for (int y = 0; y < height; ++y) {
        // pitch is in bytes and may be more than width * 4, so each row is found by byte offset.
        auto* row = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(pixels) + y * pitch);
        const std::uint8_t* source = shownFrame_.attributes().data() + static_cast<std::size_t>(y * width);
        for (int x = 0; x < width; ++x) row[x] = colours[source[x]];
    }
    SDL_UnlockTexture(frame_);
    return true;
}

bool SdlPresenter::prepareTarget(int width, int height) {
    // A target of the right size is kept with its contents; a new one has none yet, so it is
    // marked dirty below.
    if (target_ != nullptr && width == targetWidth_ && height == targetHeight_) return true;
    if (target_ != nullptr) SDL_DestroyTexture(target_);
    target_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, width, height);
    targetWidth_ = targetHeight_ = 0;
    if (target_ == nullptr) return false;
    SDL_SetTextureScaleMode(target_, SDL_ScaleModeLinear);
    targetWidth_ = width;
    targetHeight_ = height;
    targetDirty_ = true;
    return true;
}

bool SdlPresenter::present(const Screen& screen) {
    if (!shownAny_ || screen.version() != shownVersion_) {
        if (takeFrame(screen)) targetDirty_ = true;
        // Noted even when the picture turned out the same, or wantsPresent would keep asking for
        // this version.
        shownVersion_ = screen.version();
    }
    if (frame_ == nullptr) return false;
    if (shownAny_ && !targetDirty_ && !windowDirty_) return false;

    int outputWidth = 0, outputHeight = 0;
    // This size is in pixels, which on a high-DPI display can be more than the window's own size.
    SDL_GetRendererOutputSize(renderer_, &outputWidth, &outputHeight);
    const SDL_Rect rect = pictureRect(outputWidth, outputHeight);
    SDL_Texture* picture = frame_;
    // Without a usable target the frame itself is drawn straight to the window.
    if (SDL_RenderTargetSupported(renderer_) &&
        prepareTarget(frameWidth_ * upscaleFactor(frameWidth_, rect.w, maxTextureWidth_),
                      frameHeight_ * upscaleFactor(frameHeight_, rect.h, maxTextureHeight_))) {
        if (targetDirty_) {
            SDL_SetRenderTarget(renderer_, target_);
            SDL_RenderCopy(renderer_, frame_, nullptr, nullptr);
            // Drawing has to return to the window here, or the clear and copy below would land in
            // the target.
            SDL_SetRenderTarget(renderer_, nullptr);
        }
        picture = target_;
    }
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    // The clear paints the black bars around the picture when the window is not 4:3.
    SDL_RenderClear(renderer_);
    SDL_RenderCopy(renderer_, picture, nullptr, &rect);
    SDL_RenderPresent(renderer_);
    targetDirty_ = false;
    windowDirty_ = false;
    shownAny_ = true;
    return true;
}

void SdlPresenter::toggleFullscreen() {
    const bool fullscreen = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0;
    // The desktop variant covers the desktop at its current resolution instead of switching the
    // display's mode.
    SDL_SetWindowFullscreen(window_, fullscreen ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    windowDirty_ = true;
}

}  // namespace froze
