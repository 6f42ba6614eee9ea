#pragma once
#include <SDL.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/shown_frame.h"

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
    double refreshPeriod() const { return refreshPeriod_; }

private:
    // Takes the screen's news into the frame texture; false when the picture is unchanged.
    bool takeFrame(const Screen& screen);
    bool prepareTarget(int width, int height);

    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* frame_ = nullptr;   // the screen at its own size
    SDL_Texture* target_ = nullptr;  // the whole-number upscale
    int frameWidth_ = 0, frameHeight_ = 0;
    int targetWidth_ = 0, targetHeight_ = 0;
    int maxTextureWidth_ = 0, maxTextureHeight_ = 0;
    double refreshPeriod_ = 1.0 / 60.0;
    bool windowDirty_ = true;
    bool targetDirty_ = true;
    std::uint64_t shownVersion_ = 0;
    bool shownAny_ = false;
    ShownFrame shownFrame_;
};

}  // namespace froze
