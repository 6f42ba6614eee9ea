#pragma once
#include <algorithm>
#include <optional>

#include "machine/machine.h"

namespace froze {

// Waits up to this long are a polling loop's wait for its next frame, or shorter: they may end a
// little late, where a pause must end on time.
inline constexpr double longestFrameWait = 1.5 * Machine::frameSeconds;

// When a frame may go out: at most one each display refresh, and none that would carry a pause
// past its deadline (what frames have cost lately tells); that one goes out after the pause.
// A frame held back for longestHeld goes out all the same: where every frame costs more than the
// game's pauses last (a slow or busy computer), the screen would otherwise stand still.
class FramePacing {
public:
    static constexpr double longestHeld = 0.1;

    explicit FramePacing(double refreshPeriod) : refreshPeriod_(refreshPeriod) {}

    void setRefreshPeriod(double seconds) { refreshPeriod_ = seconds; }

    // Nothing when a frame may go out at program time `t`; else the time from which it may.
    std::optional<double> notBefore(double t) const {
        if (lastPresent_ < 0.0 || t >= lastPresent_ + refreshPeriod_) return std::nullopt;
        return lastPresent_ + refreshPeriod_;
    }
    // Whether the frame due at `t` may be drawn before a wait that ends at `finishBy`.
    bool mayDraw(double t, double finishBy) {
        if (heldSince_ < 0.0) heldSince_ = t;
        if (t + cost_ > finishBy && t < heldSince_ + longestHeld) return false;
        heldSince_ = -1.0;
        return true;
    }

    // A frame went out at `t`.
    void presented(double t) { lastPresent_ = t; }
    // Drawing a frame (or finding nothing to draw) took `seconds`. The cost is remembered as the
    // recent worst, fading slowly, plus a margin.
    void noteCost(double seconds) { cost_ = std::max(seconds + margin, cost_ * decay); }
    // The next frame may go out at once, refresh or not.
    void allowNextAtOnce() { lastPresent_ = -1.0; }

private:
    static constexpr double margin = 0.0005;
    static constexpr double decay = 0.98;

    double refreshPeriod_;
    double lastPresent_ = -1.0;
    double cost_ = 0.0;
    double heldSince_ = -1.0;  // when the frame waiting to go out was first held back
};

}  // namespace froze
