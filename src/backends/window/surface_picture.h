#pragma once
#include <SDL.h>

#include <memory>

#include "backends/window/sharp_scaler.h"
#include "backends/window/window_picture.h"

namespace froze {

// Draws in software into the window's own surface where neither the X server nor a GPU can
// scale: only the window pixels that show a change are worked out and sent.
class SurfacePicture : public WindowPicture {
public:
    // nullptr when the window has no surface in a 32-bit RGB layout.
    static std::unique_ptr<SurfacePicture> create(SDL_Window* window);

    bool show(const ShownFrame& frame, const std::vector<PixelRect>& changed, bool everything) override;
    void lost(bool) override {}

private:
    explicit SurfacePicture(SDL_Window* window) : window_(window) {}
    static bool usable(const SDL_Surface* surface);

    SDL_Window* window_;
    SharpScaler scaler_;
    PictureLayout layout_;
    int frameWidth_ = 0, frameHeight_ = 0;
    int surfaceWidth_ = 0, surfaceHeight_ = 0;
    bool laidOutWhole_ = false;
};

}  // namespace froze
