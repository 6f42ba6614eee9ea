#pragma once
#include <algorithm>

namespace froze {

// A polling loop at a screen that has stood still and silent for a while, with no key in play,
// is waiting for the player: its passes change nothing, so a wait for its next frame may end
// as much later as the screen has stood still, up to the backend's limit, as on a busy host (a
// key event still ends it at once). Each wake costs more than the game's whole pass.
class StillnessSlack {
public:
    static constexpr double stillBeforeIdle = 1.0;

    explicit StillnessSlack(double longestSlack) : longestSlack_(longestSlack) {}

    // Something showed, sounded or was typed at program time `t`.
    void noteActivity(double t) { lastActivity_ = std::max(lastActivity_, t); }
    // How much later than its deadline a wait for the next frame may end at `t`.
    double frameSlack(double t, bool keyInPlay) const {
        const double stillFor = t - lastActivity_;
        return !keyInPlay && stillFor >= stillBeforeIdle ? std::min(stillFor, longestSlack_) : 0.0;
    }

private:
    double longestSlack_;
    double lastActivity_ = 0.0;
};

}  // namespace froze
