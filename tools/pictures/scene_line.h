#pragma once
#include <string>
#include <vector>

#include "canvas.h"

namespace froze::pictures {

// One line of a scene script: a command and its values, read from left to right.
class ScriptLine {
public:
    ScriptLine(std::vector<std::string> words, int number, const Palette& palette)
        : words_(std::move(words)), number_(number), palette_(palette) {}
    const std::string& command() const { return words_[0]; }
    bool more() const { return next_ < words_.size(); }
    std::string word();
    float real();
    int integer();
    // "#rrggbb", or "@N" for palette entry N as set so far.
    Colour colour();
    // Throws std::runtime_error naming the line and its command.
    [[noreturn]] void fail(const std::string& what) const;

private:
    std::vector<std::string> words_;
    std::size_t next_ = 1;
    int number_;
    const Palette& palette_;
};

// The words of a script line: runs of non-blanks, or "quoted text" as one word.
std::vector<std::string> splitWords(const std::string& text);

}  // namespace froze::pictures
