#pragma once
#include <algorithm>

namespace froze {

// A polling loop at a screen that has stood still and silent for a while, with no key in play,
// is waiting for a key: its passes change nothing, so a wait for its next frame may end this
// much later, as on a busy host (a key event still ends it at once). The idle game then wakes a
// few times a second instead of 70, and each wake costs more than the game's whole pass.
class StillnessSlack {
public:
    static constexpr double stillBeforeIdle = 1.0;
    static constexpr double idleFrameSlack = 0.25;

    // Something showed, sounded or was typed at program time `t`.
    void noteActivity(double t) { lastActivity_ = std::max(lastActivity_, t); }
    // How much later than its deadline a wait for the next frame may end at `t`.
    double frameSlack(double t, bool keyInPlay) const {
        return !keyInPlay && t - lastActivity_ >= stillBeforeIdle ? idleFrameSlack : 0.0;
    }

private:
    double lastActivity_ = 0.0;
};

}  // namespace froze
