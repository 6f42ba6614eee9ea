/*
 * Cuts a script line into words and hands them out one by one as text, numbers or colours. Every
 * reader takes its word through word(), which moves on past it, so a command must ask for its
 * values in script order. Mistakes end in fail.
 */
#include "scene_line.h"

#include <cctype>
#include <cmath>
#include <stdexcept>

namespace froze::pictures {

std::string ScriptLine::word() {
    if (!more()) fail("too few values");
    return words_[next_++];
}

float ScriptLine::real() {
    const std::string text = word();
    try {
        std::size_t used = 0;
        const float value = std::stof(text, &used);
        // stof stops at the first character it cannot use: "12px" uses 2 of 4, so it is refused.
        if (used == text.size()) return value;
    } catch (const std::exception&) {}
    // This stands outside the try block, whose handler would swallow the exception.
    fail("'" + text + "' is not a number");
}

// Halves round away from zero, 2.5 to 3. Values pass through a float, which is exact for whole
// numbers up to 16777216.
int ScriptLine::integer() { return static_cast<int>(std::lround(real())); }

Colour ScriptLine::colour() {
    const std::string text = word();
    const auto digits = [&](std::size_t from, int base) {
        return text.size() > from &&
               text.find_first_not_of(base == 16 ? "0123456789abcdefABCDEF" : "0123456789", from) == std::string::npos;
    };
    // The digits are checked first because stoul would also accept a sign or leading blanks.
    if (text.size() == 7 && text[0] == '#' && digits(1, 16)) {
        // "#ff8000" gives 255, 128, 0.
        const unsigned long value = std::stoul(text.substr(1), nullptr, 16);
        return {static_cast<float>((value >> 16) & 255), static_cast<float>((value >> 8) & 255),
                static_cast<float>(value & 255)};
    }
    if (text.size() <= 3 && text[0] == '@' && digits(1, 10)) {
        const int entry = std::stoi(text.substr(1));
        // "@16" passes the digit test but fails here and is reported below.
        if (entry < 16) return palette_[static_cast<std::size_t>(entry)];
    }
    fail("'" + text + "' is not a colour");
}

void ScriptLine::fail(const std::string& what) const {
    throw std::runtime_error("line " + std::to_string(number_) + " (" + command() + "): " + what);
}

std::vector<std::string> splitWords(const std::string& text) {
    std::vector<std::string> words;
    std::size_t i = 0;
    while (i < text.size()) {
        if (std::isspace(static_cast<unsigned char>(text[i]))) {
            ++i;
        } else if (text[i] == '"') {
            // Without a closing quote the word runs to the end of the line. A quote inside a word
            // opens nothing.
            const std::size_t end = text.find('"', i + 1);
            words.push_back(text.substr(i + 1, end == std::string::npos ? std::string::npos : end - i - 1));
            i = end == std::string::npos ? text.size() : end + 1;
        } else {
            std::size_t end = i;
            while (end < text.size() && !std::isspace(static_cast<unsigned char>(text[end]))) ++end;
            words.push_back(text.substr(i, end - i));
            i = end;
        }
    }
    return words;
}

}  // namespace froze::pictures
