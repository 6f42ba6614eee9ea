/*
 * Shows the game's screen through an SDL renderer, choosing between a GPU one and a fallback. Each
 * show uploads the changed rectangles into frame_, redraws the enlarged target_ if it is out of
 * date, then scales that onto the window and presents it. targetDirty_ links the steps: uploads, a
 * new target and lost contents set it, and show clears it once the target has been dealt with. The
 * two prepare methods keep a texture as long as its size fits and replace it otherwise.
 */
#include "backends/window/renderer_picture.h"

#include <unistd.h>

#include <climits>
#include <cstring>
#include <string_view>

namespace froze {

namespace {

// A GPU of the host's own for Mesa to drive; without one it falls back to its rasteriser.
bool hasRenderNode() { return access("/dev/dri/renderD128", R_OK | W_OK) == 0; }

// Whether the renderer's OpenGL context is one of Mesa's software rasterisers.
bool drawsWithSoftwareGl(SDL_Renderer* renderer) {
    SDL_RendererInfo info;
    // Comparing six characters also accepts names that go on after them, such as "opengles2".
    // Renderers that do not use OpenGL are not judged here.
    if (SDL_GetRendererInfo(renderer, &info) != 0 || std::strncmp(info.name, "opengl", 6) != 0) return false;
    using GetString = const unsigned char* (*)(unsigned);
    constexpr unsigned glRenderer = 0x1F01;
    const auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    const unsigned char* name = getString != nullptr ? getString(glRenderer) : nullptr;
    // A driver that will not name itself counts as software, so createAccelerated turns it down.
    if (name == nullptr) return true;
    const std::string_view drawnBy(reinterpret_cast<const char*>(name));
    for (const std::string_view software : {"llvmpipe", "softpipe", "Software Rasterizer", "swrast"}) {
        if (drawnBy.find(software) != std::string_view::npos) return true;
    }
    return false;
}

}  // namespace

// Takes ownership of the renderer. If its info cannot be read, the texture limits stay 0, which
// show treats as no limit.
std::unique_ptr<RendererPicture> RendererPicture::wrap(SDL_Renderer* renderer) {
    auto picture = std::unique_ptr<RendererPicture>(new RendererPicture(renderer));
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(renderer, &info) == 0) {
        picture->maxTextureWidth_ = info.max_texture_width;
        picture->maxTextureHeight_ = info.max_texture_height;
    }
    return picture;
}

std::unique_ptr<RendererPicture> RendererPicture::createAccelerated(SDL_Window* window) {
    if (!hasRenderNode()) return nullptr;
    SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE);
    if (renderer == nullptr) return nullptr;
    SDL_RendererInfo info;
    if (drawsWithSoftwareGl(renderer) || SDL_GetRendererInfo(renderer, &info) != 0 ||
        (info.flags & SDL_RENDERER_SOFTWARE) != 0) {
        // The renderer has to go before nullptr is returned: nothing else owns it, and the window
        // must be free for create to make another.
        SDL_DestroyRenderer(renderer);
        return nullptr;
    }
    return wrap(renderer);
}

std::unique_ptr<RendererPicture> RendererPicture::create(SDL_Window* window, std::string& error) {
    // The default priority lets a driver named in the environment win over "software".
    SDL_SetHintWithPriority(SDL_HINT_RENDER_DRIVER, "software", SDL_HINT_DEFAULT);
    SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_TARGETTEXTURE);
    // Some renderers cannot draw into textures. The second try asks for no features, and show then
    // scales frame_ straight onto the window.
    if (renderer == nullptr) renderer = SDL_CreateRenderer(window, -1, 0);
    if (renderer == nullptr) {
        error = std::string("cannot draw into the window: ") + SDL_GetError();
        return nullptr;
    }
    return wrap(renderer);
}

RendererPicture::RendererPicture(SDL_Renderer* renderer) : renderer_(renderer) {}

RendererPicture::~RendererPicture() {
    // Textures go before the renderer, because destroying the renderer frees its textures and
    // would leave these pointers dangling.
    if (target_ != nullptr) SDL_DestroyTexture(target_);
    if (frame_ != nullptr) SDL_DestroyTexture(frame_);
    SDL_DestroyRenderer(renderer_);
}

// Without allTextures only the contents of target_ are taken as gone, so marking it dirty is
// enough. Otherwise both textures are dropped and their sizes zeroed, so the next show creates
// them again and uploads the whole frame.
void RendererPicture::lost(bool allTextures) {
    if (allTextures) {
        if (frame_ != nullptr) SDL_DestroyTexture(frame_);
        if (target_ != nullptr) SDL_DestroyTexture(target_);
        frame_ = target_ = nullptr;
        frameWidth_ = frameHeight_ = targetWidth_ = targetHeight_ = 0;
    }
    targetDirty_ = true;
}

bool RendererPicture::prepareFrame(int width, int height) {
    if (frame_ != nullptr && width == frameWidth_ && height == frameHeight_) return true;
    if (frame_ != nullptr) SDL_DestroyTexture(frame_);
    frame_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, width, height);
    // Zeroed before the check, so that after a failure the sizes do not describe a texture that
    // does not exist.
    frameWidth_ = frameHeight_ = 0;
    if (frame_ == nullptr) return false;
    SDL_SetTextureScaleMode(frame_, SDL_ScaleModeNearest);
    frameWidth_ = width;
    frameHeight_ = height;
    return true;
}

bool RendererPicture::prepareTarget(int width, int height) {
    if (target_ != nullptr && width == targetWidth_ && height == targetHeight_) return true;
    if (target_ != nullptr) SDL_DestroyTexture(target_);
    target_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, width, height);
    targetWidth_ = targetHeight_ = 0;
    if (target_ == nullptr) return false;
    SDL_SetTextureScaleMode(target_, SDL_ScaleModeLinear);
    targetWidth_ = width;
    targetHeight_ = height;
    // A new target holds no picture yet, so it must be drawn even when no rectangle has changed.
    targetDirty_ = true;
    return true;
}

bool RendererPicture::show(const ShownFrame& frame, const std::vector<PixelRect>& changed, bool everything) {
    const int width = frame.width(), height = frame.height();
    if (width <= 0 || height <= 0) return false;
    // This has to come before prepareFrame, which updates the stored sizes. A new texture is
    // empty, so the changed rectangles alone would leave the rest of it undefined.
    if (frame_ == nullptr || width != frameWidth_ || height != frameHeight_) everything = true;
    if (!prepareFrame(width, height)) return false;
    const std::vector<PixelRect> whole{PixelRect{0, 0, width, height}};
    for (const PixelRect& rect : everything ? whole : changed) {
        const SDL_Rect area{rect.x, rect.y, rect.width, rect.height};
        // First pixel of the rectangle within the full frame: with a width of 320, a rectangle at
        // (10, 2) starts at pixel 2 * 320 + 10 = 650. The pitch stays that of a whole row, 320 * 4
        // = 1280 bytes.
        const std::uint32_t* first = frame.pixels().data() +
                                     static_cast<std::size_t>(rect.y) * static_cast<std::size_t>(width) +
                                     static_cast<std::size_t>(rect.x);
        SDL_UpdateTexture(frame_, &area, first, width * 4);
        targetDirty_ = true;
    }

    int outputWidth = 0, outputHeight = 0;
    SDL_GetRendererOutputSize(renderer_, &outputWidth, &outputHeight);
    // The enlarged texture must stay within the renderer's limit: 4096 / 320 allows a factor of at
    // most 12.
    const int maxFactorX = maxTextureWidth_ > 0 ? maxTextureWidth_ / width : INT_MAX;
    const int maxFactorY = maxTextureHeight_ > 0 ? maxTextureHeight_ / height : INT_MAX;
    const PictureLayout layout =
        layoutPicture(width, height, outputWidth, outputHeight, maxFactorX, maxFactorY, wholePixelsOnly_);
    SDL_Texture* picture = frame_;
    if (SDL_RenderTargetSupported(renderer_) && prepareTarget(width * layout.factorX, height * layout.factorY)) {
        // When only the window needs painting again, the enlarged picture from last time is
        // reused.
        if (targetDirty_) {
            SDL_SetRenderTarget(renderer_, target_);
            SDL_RenderCopy(renderer_, frame_, nullptr, nullptr);
            SDL_SetRenderTarget(renderer_, nullptr);
        }
        picture = target_;
    }
    targetDirty_ = false;
    const SDL_Rect destination{layout.picture.x, layout.picture.y, layout.picture.width, layout.picture.height};
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    // Clearing paints the black bars around the picture. The whole window is drawn each time
    // because SDL does not keep the back buffer's contents after a present.
    SDL_RenderClear(renderer_);
    SDL_RenderCopy(renderer_, picture, nullptr, &destination);
    SDL_RenderPresent(renderer_);
    return true;
}

}  // namespace froze
