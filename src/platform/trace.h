#pragma once
#include <cstdio>
#include <string>
#include <string_view>

namespace froze {

// The --trace file: one line per event, "SECONDS EVENT ARGS", seconds since midnight, 4 decimals.
class Trace {
public:
    Trace() = default;
    explicit Trace(std::FILE* out) : out_(out) {}
    bool enabled() const { return out_ != nullptr; }
    void write(double secondsSinceMidnight, std::string_view event, std::string_view args = {});

private:
    std::FILE* out_ = nullptr;
};

}  // namespace froze
