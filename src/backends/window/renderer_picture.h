#pragma once
#include <SDL.h>

#include <memory>
#include <string>

#include "backends/window/window_picture.h"

namespace froze {

// Draws through SDL's renderer: the screen goes into a texture at its own size, is enlarged once
// by whole factors into a second one when the picture changes, and the renderer scales that
// linearly onto the window. On a GPU that costs the program next to nothing.
class RendererPicture : public WindowPicture {
public:
    // On the host's GPU; nullptr when there is none, or only Mesa's software rasteriser, which
    // costs some 80 MB and more CPU per frame than drawing in software ourselves.
    static std::unique_ptr<RendererPicture> createAccelerated(SDL_Window* window);
    // Whatever renderer SDL_RENDER_DRIVER names, or SDL's software one; nullptr and `error` set
    // when the window cannot be drawn into.
    static std::unique_ptr<RendererPicture> create(SDL_Window* window, std::string& error);
    ~RendererPicture() override;

    bool show(const ShownFrame& frame, const std::vector<PixelRect>& changed, bool everything) override;
    void lost(bool allTextures) override;

private:
    explicit RendererPicture(SDL_Renderer* renderer);
    static std::unique_ptr<RendererPicture> wrap(SDL_Renderer* renderer);
    bool prepareFrame(int width, int height);
    bool prepareTarget(int width, int height);

    SDL_Renderer* renderer_;
    SDL_Texture* frame_ = nullptr;   // the screen at its own size
    SDL_Texture* target_ = nullptr;  // the whole-number upscale
    int frameWidth_ = 0, frameHeight_ = 0;
    int targetWidth_ = 0, targetHeight_ = 0;
    int maxTextureWidth_ = 0, maxTextureHeight_ = 0;
    bool targetDirty_ = true;
};

}  // namespace froze
