/*
 * Reads the system's monotonic and wall clocks as seconds in a double, and sleeps until a given
 * moment of the monotonic one.
 */
#include "host/clock.h"

#include <cerrno>
#include <ctime>

namespace froze {

double monotonicSeconds() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

void sleepUntilMonotonic(double deadline) {
    timespec until{};
    until.tv_sec = static_cast<time_t>(deadline);
    until.tv_nsec = static_cast<long>((deadline - static_cast<double>(until.tv_sec)) * 1e9);
    // tv_nsec must stay below 1000000000: otherwise clock_nanosleep fails with EINVAL and the loop
    // below ends without sleeping.
    if (until.tv_nsec >= 1000000000L) {
        ++until.tv_sec;
        until.tv_nsec -= 1000000000L;
    }
    // The time is absolute, so a sleep that a signal interrupts resumes towards the same moment.
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr) == EINTR) {}
}

double localTimeOfDay() {
    timespec wall{};
    clock_gettime(CLOCK_REALTIME, &wall);
    tm local{};
    localtime_r(&wall.tv_sec, &local);
    return local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec + static_cast<double>(wall.tv_nsec) * 1e-9;
}

}  // namespace froze
