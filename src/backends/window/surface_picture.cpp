/*
 * Draws the frame in software into the window's SDL surface and sends the result to the window.
 * Each show asks for the current surface, redoes the layout and the scaler's tables if a size or
 * the whole-pixels choice has changed, then scales either the whole picture or just the changed
 * areas. The sizes and choice last laid out are kept for that comparison.
 */
#include "backends/window/surface_picture.h"

#include <vector>

namespace froze {

bool SurfacePicture::usable(const SDL_Surface* surface) {
    if (surface == nullptr) return false;
    // In SDL's RGB888 the top byte of the 32-bit word is unused, so the frame's alpha does no harm
    // there.
    const Uint32 format = surface->format->format;
    // The frame's 0xAARRGGBB words go in as they are.
    return format == SDL_PIXELFORMAT_RGB888 || format == SDL_PIXELFORMAT_ARGB8888;
}

std::unique_ptr<SurfacePicture> SurfacePicture::create(SDL_Window* window) {
    if (!usable(SDL_GetWindowSurface(window))) return nullptr;
    return std::unique_ptr<SurfacePicture>(new SurfacePicture(window));
}

bool SurfacePicture::show(const ShownFrame& frame, const std::vector<PixelRect>& changed, bool everything) {
    // A resized window has a new surface: asking for it makes it.
    SDL_Surface* surface = SDL_GetWindowSurface(window_);
    if (!usable(surface) || frame.width() <= 0 || frame.height() <= 0) return false;
    // The layout and the scaler's tables hold for just this combination of surface size, frame
    // size and scaling choice.
    if (surface->w != surfaceWidth_ || surface->h != surfaceHeight_ || frame.width() != frameWidth_ ||
        frame.height() != frameHeight_ || wholePixelsOnly_ != laidOutWhole_) {
        layout_ =
            layoutPicture(frame.width(), frame.height(), surface->w, surface->h, 1 << 16, 1 << 16, wholePixelsOnly_);
        laidOutWhole_ = wholePixelsOnly_;
        scaler_.prepare(frame.width(), frame.height(), layout_);
        surfaceWidth_ = surface->w;
        surfaceHeight_ = surface->h;
        frameWidth_ = frame.width();
        frameHeight_ = frame.height();
        // What the surface holds belongs to the old layout, so changed rectangles alone would
        // leave parts of it standing.
        everything = true;
    }
    if (layout_.picture.empty()) return false;
    if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return false;
    auto* pixels = static_cast<std::uint32_t*>(surface->pixels);
    // SDL counts the pitch in bytes, the scaler in words: 2560 bytes are 640 pixels. Rows may be
    // longer than the surface is wide, so the width cannot stand in for it.
    const auto pitch = static_cast<std::size_t>(surface->pitch) / sizeof(std::uint32_t);
    std::vector<SDL_Rect> sent;
    if (everything) {
        SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
        scaler_.scale(frame.pixels().data(), layout_.picture, pixels, pitch);
    } else {
        for (const PixelRect& rect : changed) {
            const PixelRect area = windowAreaOf(layout_, frame.width(), frame.height(), rect);
            if (area.empty()) continue;
            scaler_.scale(frame.pixels().data(), area, pixels, pitch);
            sent.push_back(SDL_Rect{area.x, area.y, area.width, area.height});
        }
    }
    if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
    if (everything) return SDL_UpdateWindowSurface(window_) == 0;
    // Changes that touch no window pixel count as shown, without a call to SDL.
    return sent.empty() || SDL_UpdateWindowSurfaceRects(window_, sent.data(), static_cast<int>(sent.size())) == 0;
}

}  // namespace froze
