#pragma once
#include <cstdio>
#include <string_view>

namespace froze {

inline constexpr int statusFailure = 1;
inline constexpr int statusBadCommandLine = 2;

// One line on standard error, under the program's name.
inline void complain(std::string_view message) {
    std::fprintf(stderr, "froze: %.*s\n", static_cast<int>(message.size()), message.data());
}

}  // namespace froze
