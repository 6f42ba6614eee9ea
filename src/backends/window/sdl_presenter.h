#pragma once
#include <SDL.h>

#include <memory>
#include <string>

#include "backends/present/shown_frame.h"
#include "backends/window/window_note.h"
#include "backends/window/window_picture.h"

namespace froze {

class Screen;

// The window and what it shows: the screen through its palette, at 4:3 as a monitor showed every
// mode, scaled sharply (whole-number nearest upscale, then linear to the largest 4:3 rectangle).
class SdlPresenter {
public:
    // False and `error` set when no window can be made.
    bool open(std::string& error);
    ~SdlPresenter();

    // Whether `screen` shows something the window does not, or the window needs repainting.
    bool wantsPresent(const Screen& screen) const;
    // Returns whether a frame went to the window.
    bool present(const Screen& screen);
    // Expose, resize: paint again on the next present.
    void invalidate() { windowDirty_ = true; }
    // The renderer lost its targets (or, with `allTextures`, every texture): build them again.
    void renderReset(bool allTextures);
    void toggleFullscreen();
    void keepWholePixels(bool wholePixelsOnly);
    // A line over the picture for a moment.
    void showNote(const std::string& text);
    double refreshPeriod() const { return refreshPeriod_; }
    SDL_Window* window() const { return window_; }

private:
    void setIcon();

    SDL_Window* window_ = nullptr;
    std::unique_ptr<WindowPicture> picture_;
    ShownFrame frame_;
    WindowNote note_;
    double refreshPeriod_ = 1.0 / 60.0;
    bool windowDirty_ = true;
    bool shownAny_ = false;
};

}  // namespace froze
