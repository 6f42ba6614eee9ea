#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace froze {

// Equal clock readings in a row, held as one item "ITEM*K" (K of 2 or more), as records write
// them. Only items relative to the current time ('=', '+N', '-N') make runs: an absolute reading
// repeated stands for the same time again, which a relative item says more briefly.
class ReadingRun {
public:
    // Adds `repeats` readings of `item`. When they do not join the run being gathered, that run
    // is closed and returned as its item ("" when there was none), and they begin the next.
    std::string add(std::string_view item, std::uint64_t repeats);
    // The run being gathered, as its item, which it then forgets; "" when there is none.
    std::string close();
    bool empty() const { return length_ == 0; }

private:
    std::string item_;
    std::uint64_t length_ = 0;
};

}  // namespace froze
