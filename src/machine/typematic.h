#pragma once
#include <cstddef>
#include <optional>

#include "machine/key_queue.h"

namespace froze {

// A PC keyboard's power-on typematic: the key pressed last repeats after 500 ms, 10.9 times a
// second, until it is released. Backends feed it presses and releases; the host's own repeats
// never reach it.
class Typematic {
public:
    static constexpr double repeatDelaySeconds = 0.5;
    static constexpr double repeatPeriodSeconds = 1.0 / 10.9;

    // Types `key` at `now`; it repeats while the physical key `id` stays down.
    void press(int id, Key key, double now, KeyInput& keys) {
        keys.push(key);
        held_ = Held{id, std::move(key), now + repeatDelaySeconds};
    }
    void release(int id) {
        if (held_ && held_->id == id) held_.reset();
    }
    // Another key went down, or the key-up may never come (focus lost): nothing repeats.
    void releaseAll() { held_.reset(); }
    bool repeating() const { return held_.has_value(); }

    // Types the repeats that fell due up to `now`. Repeats the keyboard's buffer has no room
    // for, while the program is busy, are lost, and the rate goes on from `now`.
    void deliverRepeats(double now, KeyInput& keys) {
        if (!held_) return;
        for (std::size_t typed = 0; held_->nextRepeat <= now && typed < KeyQueue::capacity; ++typed) {
            if (!keys.push(held_->key)) break;
            held_->nextRepeat += repeatPeriodSeconds;
        }
        if (held_->nextRepeat <= now) held_->nextRepeat = now + repeatPeriodSeconds;
    }

private:
    struct Held {
        int id;
        Key key;
        double nextRepeat;
    };
    std::optional<Held> held_;
};

}  // namespace froze
