/*
 * Turns numbers into the shortest text that reads back as the same value, and parses decimal text
 * under a strict grammar. Formatting first finds the fewest digits that survive the round trip,
 * then lays them out in plain and scientific form and keeps the shorter.
 */
#include "platform/number_text.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>
#include <type_traits>

namespace froze {

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

template <typename Number>
Number readBack(const char* text) {
    // The text is read at the number's own precision: 0.1 read as a double differs from 0.1f, so a
    // float would otherwise run on to needless digits.
    if constexpr (std::is_same_v<Number, float>)
        return std::strtof(text, nullptr);
    else
        return std::strtod(text, nullptr);
}

// Significant digits of `value` (positive, finite) and the power of ten of the first of them,
// for the fewest digits that read back as `value`.
template <typename Number>
void shortestDigits(Number value, std::string& digits, int& exponent) {
    char text[48];
    // Precision counts the digits after the point, so the last try has max_digits10 in all, 9 for
    // float and 17 for double, which is enough to tell any two values apart.
    for (int precision = 0; precision < std::numeric_limits<Number>::max_digits10; ++precision) {
        std::snprintf(text, sizeof text, "%.*e", precision, static_cast<double>(value));
        if (readBack<Number>(text) == value) break;
    }
    // text is "d.ddde+XX"
    const std::string scientific(text);
    const std::size_t e = scientific.find('e');
    digits.clear();
    for (std::size_t i = 0; i < e; ++i)
        if (isDigit(scientific[i])) digits += scientific[i];
    // The sign is part of what atoi reads: "1.5e-03" gives the digits 15 and the exponent -3.
    exponent = std::atoi(scientific.c_str() + e + 1);
    while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
}

std::string scientificText(const std::string& digits, int exponent) {
    std::string text(1, digits[0]);
    if (digits.size() > 1) text += "." + digits.substr(1);
    char power[16];
    std::snprintf(power, sizeof power, "e%c%02d", exponent < 0 ? '-' : '+', std::abs(exponent));
    return text + power;
}

std::string fixedText(double value, const std::string& digits, int exponent) {
    const int count = static_cast<int>(digits.size());
    if (exponent >= count - 1) {
        // A whole number: its digits as the value has them, not padded with zeros.
        char text[400];
        std::snprintf(text, sizeof text, "%.0f", value);
        return text;
    }
    // Digits 1234 with exponent 1 split after two digits, giving 12.34.
    if (exponent >= 0) {
        const auto point = static_cast<std::size_t>(exponent + 1);
        return digits.substr(0, point) + "." + digits.substr(point);
    }
    // Digits 5 with exponent -3 get two zeros after the point, giving 0.005.
    return "0." + std::string(static_cast<std::size_t>(-exponent - 1), '0') + digits;
}

template <typename Number>
std::string shortestText(Number value) {
    // signbit also sees the sign of a negative zero, which a comparison with 0 would miss, so -0.0
    // becomes "-0".
    const std::string sign = std::signbit(value) ? "-" : "";
    if (std::isnan(value)) return sign + "nan";
    if (std::isinf(value)) return sign + "inf";
    if (value == 0) return sign + "0";
    std::string digits;
    int exponent = 0;
    shortestDigits(std::fabs(value), digits, exponent);
    const std::string fixed = fixedText(static_cast<double>(std::fabs(value)), digits, exponent);
    const std::string scientific = scientificText(digits, exponent);
    // A tie goes to the plain form: 10000 is as long as 1e+04 and stays, while 100000 becomes
    // 1e+05.
    return sign + (scientific.size() < fixed.size() ? scientific : fixed);
}

}  // namespace

std::string shortestFloatText(float value) { return shortestText(value); }

std::string shortestDoubleText(double value) { return shortestText(value); }

// The whole text has to match the grammar before strtod sees it, because strtod alone would also
// take leading spaces, a plus sign, hexadecimal, "inf" and "nan".
std::optional<double> parseDecimal(std::string_view text) {
    std::size_t i = 0;
    if (i < text.size() && text[i] == '-') ++i;
    std::size_t digits = 0;
    while (i < text.size() && isDigit(text[i])) ++i, ++digits;
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && isDigit(text[i])) ++i, ++digits;
    }
    // Digits may stand on either side of the point: "5." and ".5" pass, a lone "." does not.
    if (digits == 0) return std::nullopt;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
        std::size_t exponentDigits = 0;
        while (i < text.size() && isDigit(text[i])) ++i, ++exponentDigits;
        if (exponentDigits == 0) return std::nullopt;
    }
    if (i != text.size()) return std::nullopt;
    // strtod needs a terminating null, which a string_view does not promise.
    const std::string copy(text);
    errno = 0;
    const double value = std::strtod(copy.c_str(), nullptr);
    if (errno == ERANGE || !std::isfinite(value)) return std::nullopt;
    return value;
}

}  // namespace froze
