/*
 * Gathers equal relative readings into one counted item; the caller must finish with close() to
 * get the last run.
 */
#include "session/reading_run.h"

namespace froze {

std::string ReadingRun::add(std::string_view item, std::uint64_t repeats) {
    // `item` must not be empty: its first character is read unchecked.
    const bool relative = item[0] == '=' || item[0] == '+' || item[0] == '-';
    if (length_ > 0 && relative && item == item_) {
        length_ += repeats;
        return {};
    }
    std::string closed = close();
    item_ = item;
    length_ = repeats;
    return closed;
}

std::string ReadingRun::close() {
    if (length_ == 0) return {};
    std::string closed = length_ > 1 ? item_ + "*" + std::to_string(length_) : item_;
    length_ = 0;
    return closed;
}

}  // namespace froze
