#pragma once
#include <optional>

#include "machine/key_queue.h"

namespace froze {

// A PC keyboard's power-on typematic: the key pressed last repeats after 500 ms, 10.9 times a
// second, until it is released. Backends feed it presses and releases; the host's own repeats
// never reach it.
class Typematic {
public:
    static constexpr double repeatDelay = 0.5;
    static constexpr double repeatPeriod = 1.0 / 10.9;
    // A PC's keyboard buffer holds 15 keys; repeats beyond that while the program is busy are lost.
    static constexpr int bufferSize = 15;

    // Types `key` at `now`; it repeats while the physical key `id` stays down.
    void press(int id, Key key, double now, KeyQueue& keys) {
        keys.push(key);
        held_ = Held{id, std::move(key), now + repeatDelay};
    }
    void release(int id) {
        if (held_ && held_->id == id) held_.reset();
    }
    // Another key went down, or the key-up may never come (focus lost): nothing repeats.
    void releaseAll() { held_.reset(); }
    bool repeating() const { return held_.has_value(); }

    // Pushes the repeats that fell due up to `now`.
    void deliverRepeats(double now, KeyQueue& keys) {
        if (!held_) return;
        int delivered = 0;
        while (held_->nextRepeat <= now && delivered < bufferSize) {
            keys.push(held_->key);
            ++delivered;
            held_->nextRepeat += repeatPeriod;
        }
        if (held_->nextRepeat <= now) held_->nextRepeat = now + repeatPeriod;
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
