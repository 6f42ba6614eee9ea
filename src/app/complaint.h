#pragma once
#include <cstdio>
#include <string_view>

#include "machine/program_end.h"

namespace froze {

// One line on standard error, under the program's name.
inline void complain(std::string_view message) {
    std::fprintf(stderr, "froze: %.*s\n", static_cast<int>(message.size()), message.data());
}

}  // namespace froze
