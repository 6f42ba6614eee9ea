#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "machine/key_queue.h"
#include "machine/typematic.h"

namespace froze {

// Turns the page's key events into the keys a PC keyboard delivers, with its typematic. A key is
// named as the browser names it: `key` the character or key name it types, `code` the physical
// key. The browser's own repeats never come here.
class WebKeyboard {
public:
    enum Modifier : unsigned { shift = 1, ctrl = 2, alt = 4 };

    // The PC key that `key` types with `modifiers` held; nullopt for keys it has none for
    // (modifiers alone, dead keys, characters outside the PC's set).
    static std::optional<Key> pcKey(std::string_view key, unsigned modifiers);

    // Returns whether the key types a PC key (the page then keeps the event from the browser).
    bool press(std::string_view key, std::string_view code, unsigned modifiers, double now, KeyInput& keys);
    void release(std::string_view code);
    // Focus lost or the page hidden: the key-up may never arrive, so nothing stays held.
    void releaseAll() { typematic_.releaseAll(); }
    void deliverRepeats(double now, KeyInput& keys) { typematic_.deliverRepeats(now, keys); }
    bool keyHeld() const { return typematic_.repeating(); }

private:
    int idOf(std::string_view code);

    Typematic typematic_;
    std::vector<std::string> codes_;
};

}  // namespace froze
