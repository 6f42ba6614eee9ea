#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace froze {

// The shortest text that reads back as the same float, written as std::to_chars(float) writes
// it: fixed or scientific, whichever is shorter (fixed on a tie). Made from printf and strtof,
// which every C++ library has.
std::string shortestFloatText(float value);
// The same for a double, as std::to_chars(double) writes it.
std::string shortestDoubleText(double value);

// The whole of `text` as a finite decimal number ("12", "-0.5", ".25", "1e3"), read as
// std::from_chars reads one; nullopt for anything else (a sign '+', spaces, hex, inf, nan) or a
// value out of range.
std::optional<double> parseDecimal(std::string_view text);

}  // namespace froze
