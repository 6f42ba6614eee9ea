#pragma once
#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>

namespace froze {

// A key as readKey returns it: empty (no key), one character, or NUL followed by the scan code.
using Key = std::string;

namespace scan {
inline constexpr char up = 72, down = 80, left = 75, right = 77;
inline constexpr char home = 71, end = 79, pageUp = 73, pageDown = 81, insert = 82, del = 83;
inline constexpr char shiftTab = 15;
inline constexpr char f1 = 59;  // f1..f10 are 59..68
inline constexpr char f11 = static_cast<char>(133), f12 = static_cast<char>(134);
}  // namespace scan

inline Key extendedKey(char scanCode) { return Key{'\0', scanCode}; }

// The one way typed keys take to the machine's key queue. Every key a backend delivers passes
// the wrappers around it (the recorder writes it down, the replayer drops it for the record's
// own), and the queue takes only what comes out at the end.
class KeyInput {
public:
    virtual ~KeyInput() = default;
    // Types `key`; false when it was not taken (the keyboard's buffer is full, a replay runs).
    virtual bool push(Key key) = 0;
    // Whether the machine's queue holds no key: a key script types its next key then.
    virtual bool empty() const = 0;
};

// Keys typed and not yet read, oldest first.
class KeyQueue : public KeyInput {
public:
    // A PC's keyboard buffer holds 15 keys; a key typed while it is full is lost.
    static constexpr std::size_t capacity = 15;

    bool push(Key key) override {
        if (keys_.size() >= capacity) return false;
        keys_.push_back(std::move(key));
        ++pressed_;
        return true;
    }
    bool empty() const override { return keys_.empty(); }
    Key pop() {
        Key key = std::move(keys_.front());
        keys_.pop_front();
        return key;
    }
    // Counts every key ever taken; waitForKey watches it to see a press during its wait.
    std::uint64_t pressCount() const { return pressed_; }
    std::size_t size() const { return keys_.size(); }

private:
    std::deque<Key> keys_;
    std::uint64_t pressed_ = 0;
};

}  // namespace froze
