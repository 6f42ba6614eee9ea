#pragma once
#include <cstdint>
#include <deque>
#include <string>

namespace froze {

// A key as readKey returns it: empty (no key), one character, or NUL followed by the scan code.
using Key = std::string;

namespace scan {
inline constexpr char up = 72, down = 80, left = 75, right = 77;
inline constexpr char home = 71, end = 79, pageUp = 73, pageDown = 81, insert = 82, del = 83;
inline constexpr char f1 = 59;  // f1..f10 are 59..68
inline constexpr char f11 = static_cast<char>(133), f12 = static_cast<char>(134);
}  // namespace scan

inline Key extendedKey(char scanCode) { return Key{'\0', scanCode}; }

// Keys typed and not yet read, oldest first.
class KeyQueue {
public:
    void push(Key key) {
        keys_.push_back(std::move(key));
        ++pressed_;
    }
    bool empty() const { return keys_.empty(); }
    Key pop() {
        Key key = std::move(keys_.front());
        keys_.pop_front();
        return key;
    }
    // Counts every key ever pushed; waitForKey watches it to see a press during its wait.
    std::uint64_t pressCount() const { return pressed_; }
    const std::deque<Key>& queued() const { return keys_; }

private:
    std::deque<Key> keys_;
    std::uint64_t pressed_ = 0;
};

}  // namespace froze
