#pragma once
#include <cmath>

namespace froze {

// Reals used as rows, columns and colours round to nearest, halves to even.
inline int roundHalfEven(double value) {
    double whole = std::floor(value);
    double fraction = value - whole;
    if (fraction > 0.5 || (fraction == 0.5 && std::fmod(whole, 2.0) != 0.0)) whole += 1.0;
    return static_cast<int>(whole);
}

}  // namespace froze
