#pragma once
#include <SDL.h>

#include <memory>

#include "backends/window/window_picture.h"

namespace froze {

// Draws through the X server's RENDER extension: the program sends the screen at its own size
// and the changes to it, and the server does both steps of the scaling, on the GPU where it has
// one. What the program spends on a frame then follows the changes, not the window's size, and
// it holds no picture of the window's size.
class X11Picture : public WindowPicture {
public:
    // nullptr when the window is not on X11 or the server cannot do it.
    static std::unique_ptr<X11Picture> create(SDL_Window* window);
    ~X11Picture() override;

    bool show(const ShownFrame& frame, const std::vector<PixelRect>& changed, bool everything) override;
    void lost(bool) override {}

private:
    struct Server;
    explicit X11Picture(std::unique_ptr<Server> server);
    std::unique_ptr<Server> server_;
};

}  // namespace froze
