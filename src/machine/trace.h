#pragma once
#include <cstdio>
#include <string>
#include <string_view>

namespace froze {

// The --trace file: one line per event, "SECONDS EVENT ARGS", seconds since midnight, 4 decimals.
// Once the file fails (a full disk), no more is written to it; whoever owns the file finds that
// out from its error indicator.
class Trace {
public:
    Trace() = default;
    explicit Trace(std::FILE* out) : out_(out) {}
    bool enabled() const { return out_ != nullptr; }
    void write(double secondsSinceMidnight, std::string_view event, std::string_view args = {});
    // Hands the lines written since the last flush to the file, so that a trace taken after a
    // crash or a kill holds everything up to it. Costs nothing when no line is waiting.
    void flush();
    // The system's error number of the first line that could not be written, or 0.
    int failure() const { return failure_; }

private:
    void noteFailure();

    std::FILE* out_ = nullptr;
    bool unflushed_ = false;
    int failure_ = 0;
};

}  // namespace froze
