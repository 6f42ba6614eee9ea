#include "common/number_text.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <optional>
#include <string>
#include <type_traits>

namespace froze {

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Through from_chars where the library has it for reals, which rounds correctly everywhere: the C
// library's strtod does not on every system (Windows' at the edges of the exponent range). The
// browser's library has no from_chars for reals, and its strtod rounds correctly.
template <typename Number>
Number readBack(const char* text) {
#if defined(__cpp_lib_to_chars)
    Number value{};
    std::from_chars(text, text + std::strlen(text), value, std::chars_format::scientific);
    return value;
#else
    if constexpr (std::is_same_v<Number, float>)
        return std::strtof(text, nullptr);
    else
        return std::strtod(text, nullptr);
#endif
}

// A decimal d.ddd x 10^exponent, by its significant digits.
struct Decimal {
    std::string digits;
    int exponent = 0;
    std::string text() const {
        std::string text = digits.substr(0, 1);
        if (digits.size() > 1) text.append(".").append(digits, 1);
        return text + "e" + std::to_string(exponent);
    }
};

// `value` rounded to `precision` + 1 significant digits, as printf rounds it.
Decimal roundedDecimal(double value, int precision) {
    char text[48];
    std::snprintf(text, sizeof text, "%.*e", precision, value);
    const char* e = std::strchr(text, 'e');
    Decimal rounded{"", std::atoi(e + 1)};
    for (const char* c = text; c != e; ++c)
        if (isDigit(*c)) rounded.digits += *c;
    return rounded;
}

// The decimal of `precision` + 1 significant digits that reads back as `value` and lies nearest
// it, if there is one. That is mostly the value rounded to so many digits; at a power of two the
// neighbouring values below lie closer than those above, and a neighbour of the rounded decimal
// may read back where it does not.
template <typename Number>
std::optional<Decimal> readingBack(Number value, int precision) {
    const Decimal rounded = roundedDecimal(static_cast<double>(value), precision);
    const std::string text = rounded.text();
    if (readBack<Number>(text.c_str()) == value) return rounded;
    std::optional<Decimal> nearest;
    long double nearestDistance = 0;
    const std::uint64_t significand = std::stoull(rounded.digits);
    for (const std::uint64_t neighbour : {significand - 1, significand + 1}) {
        Decimal candidate{std::to_string(neighbour), rounded.exponent};
        if (candidate.digits.size() != rounded.digits.size()) continue;
        const std::string candidateText = candidate.text();
        if (readBack<Number>(candidateText.c_str()) != value) continue;
        const long double distance = std::fabs(std::strtold(candidateText.c_str(), nullptr) - value);
        if (!nearest || distance < nearestDistance) {
            nearest = candidate;
            nearestDistance = distance;
        }
    }
    return nearest;
}

// The fewest significant digits of `value` (positive, finite) that read back as `value`. More
// digits never read back worse, so they are found by halving.
template <typename Number>
Decimal shortestDecimalByHalving(Number value) {
    int fewest = 0, most = std::numeric_limits<Number>::max_digits10 - 1;
    while (fewest < most) {
        const int middle = (fewest + most) / 2;
        if (readingBack(value, middle))
            most = middle;
        else
            fewest = middle + 1;
    }
    return readingBack(value, fewest).value_or(Decimal{"0", 0});
}

// Where the value is normal and not a power of two, the values on either side lie equally far:
// the decimal nearest the value reads back if any of its length does, and of digits10 digits or
// fewer at most one reads back. So the first of digits10 ... max_digits10 digits whose nearest
// decimal reads back is the shortest, found with two or three conversions instead of a dozen
// (a session record formats a clock reading on every poll).
template <typename Number>
std::optional<Decimal> shortestDecimalBetweenEvenGaps(Number value) {
    int exponent = 0;
    if (value < std::numeric_limits<Number>::min() || std::frexp(value, &exponent) == Number(0.5)) return std::nullopt;
    for (int digits = std::numeric_limits<Number>::digits10; digits <= std::numeric_limits<Number>::max_digits10;
         ++digits) {
        const Decimal nearest = roundedDecimal(static_cast<double>(value), digits - 1);
        if (readBack<Number>(nearest.text().c_str()) == value) return nearest;
    }
    return std::nullopt;
}

template <typename Number>
Decimal shortestDecimal(Number value) {
    std::optional<Decimal> found = shortestDecimalBetweenEvenGaps(value);
    Decimal shortest = found ? *found : shortestDecimalByHalving(value);
    while (shortest.digits.size() > 1 && shortest.digits.back() == '0') shortest.digits.pop_back();
    return shortest;
}

std::string scientificText(const std::string& digits, int exponent) {
    std::string text(1, digits[0]);
    if (digits.size() > 1) text.append(".").append(digits, 1);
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
    if (exponent >= 0) {
        const auto point = static_cast<std::size_t>(exponent + 1);
        return digits.substr(0, point) + "." + digits.substr(point);
    }
    return "0." + std::string(static_cast<std::size_t>(-exponent - 1), '0') + digits;
}

template <typename Number>
std::string shortestText(Number value) {
    const std::string sign = std::signbit(value) ? "-" : "";
    if (std::isnan(value)) return sign + "nan";
    if (std::isinf(value)) return sign + "inf";
    if (value == 0) return sign + "0";
    const Decimal shortest = shortestDecimal(std::fabs(value));
    const std::string fixed = fixedText(static_cast<double>(std::fabs(value)), shortest.digits, shortest.exponent);
    const std::string scientific = scientificText(shortest.digits, shortest.exponent);
    return sign + (scientific.size() < fixed.size() ? scientific : fixed);
}

}  // namespace

std::string shortestFloatText(float value) { return shortestText(value); }

std::string shortestDoubleText(double value) { return shortestText(value); }

std::optional<double> parseDecimal(std::string_view text) {
    std::size_t i = 0;
    if (i < text.size() && text[i] == '-') ++i;
    std::size_t digits = 0;
    while (i < text.size() && isDigit(text[i])) ++i, ++digits;
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && isDigit(text[i])) ++i, ++digits;
    }
    if (digits == 0) return std::nullopt;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
        std::size_t exponentDigits = 0;
        while (i < text.size() && isDigit(text[i])) ++i, ++exponentDigits;
        if (exponentDigits == 0) return std::nullopt;
    }
    if (i != text.size()) return std::nullopt;
    const std::string copy(text);
    errno = 0;
    const double value = std::strtod(copy.c_str(), nullptr);
    if (errno == ERANGE || !std::isfinite(value)) return std::nullopt;
    return value;
}

}  // namespace froze
