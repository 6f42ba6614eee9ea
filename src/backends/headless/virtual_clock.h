#pragma once
#include "machine/backend.h"

namespace froze {

// Program time that moves only while the program waits: a wait jumps to its deadline, so a run
// goes as fast as the computer allows and still keeps the times of a real one.
class VirtualClock {
public:
    static constexpr double noon = 12 * 3600.0;

    explicit VirtualClock(double startTimeOfDay = noon) : startTimeOfDay_(startTimeOfDay) {}

    double now() const { return now_; }
    double startTimeOfDay() const { return startTimeOfDay_; }
    double timeOfDay() const { return timeOfDayAt(startTimeOfDay_, now_); }
    void waitUntil(double deadline) {
        if (deadline > now_) now_ = deadline;
    }

private:
    double startTimeOfDay_;
    double now_ = 0.0;
};

}  // namespace froze
