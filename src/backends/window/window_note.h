#pragma once
#include <string>
#include <vector>

#include "backends/present/pixel_rect.h"
#include "backends/present/shown_frame.h"

namespace froze {

// A short line the window shows over the top left of the picture for a moment (the new volume),
// drawn into what the window shows, never into the game's screen: screenshots, shot: and the
// game itself never see it.
class WindowNote {
public:
    static constexpr double shownSeconds = 1.5;

    // Shows `text` from `now` (in seconds of any steady clock) on.
    void show(const std::string& text, double now);
    // Whether the next present must draw the note, or take it away.
    bool due(double now) const;
    // Draws the note over `frame` or, once its time is up, puts back what it covered; the area
    // goes into `changed`.
    void drawOver(ShownFrame& frame, std::vector<PixelRect>& changed, double now);

private:
    std::string text_;
    double until_ = 0;
    bool fresh_ = false;  // shown since the last present
    PixelRect drawn_;     // where the frame shows it now
};

}  // namespace froze
