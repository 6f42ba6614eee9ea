#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "machine/key_queue.h"

namespace froze {

// Key script tokens: a single printable character, or a named key (enter, space, esc, tab,
// backspace, up, down, left, right, home, end, pgup, pgdn, ins, del, f1 ... f12).
std::optional<Key> keyFromToken(std::string_view token);

// The token that names a key, as the trace writes it; unnamed keys as "chr:N" or "ext:N".
std::string tokenOfKey(const Key& key);

}  // namespace froze
