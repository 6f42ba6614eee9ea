#include "host/clock.h"

#include <windows.h>

#include <algorithm>
#include <atomic>

namespace froze {

namespace {

double counterSeconds() {
    static const double period = [] {
        LARGE_INTEGER frequency;
        QueryPerformanceFrequency(&frequency);
        return 1.0 / static_cast<double>(frequency.QuadPart);
    }();
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return static_cast<double>(now.QuadPart) * period;
}

// A high-resolution waitable timer ends a sleep within a fraction of a millisecond; the system's
// default tick (15.6 ms, or 1 ms after timeBeginPeriod) would start pauses late. Older systems
// without it get an ordinary timer at the finest tick the system offers.
// (The flag, Windows 10 1803 and later, is newer than these headers.)
constexpr DWORD highResolutionTimer = 0x00000002;

HANDLE sleepTimer() {
    static const HANDLE timer = [] {
        HANDLE made = CreateWaitableTimerExW(nullptr, nullptr, highResolutionTimer, TIMER_ALL_ACCESS);
        if (made) return made;
        timeBeginPeriod(1);
        return CreateWaitableTimerExW(nullptr, nullptr, 0, TIMER_ALL_ACCESS);
    }();
    return timer;
}

}  // namespace

double monotonicSeconds() { return counterSeconds(); }

void sleepUntilMonotonic(double deadline) {
    // Timers wake late: by a fraction of a millisecond on Windows, by up to a whole one under wine,
    // whose server counts in milliseconds. The timer is set that much early (the most it has been
    // late of late, fading), and the rest is spun away, yielding to anything else that can run.
    static std::atomic<double> timerLateness{0.0005};
    constexpr double mostLateness = 0.002;
    const HANDLE timer = sleepTimer();
    for (;;) {
        const double margin = timerLateness.load(std::memory_order_relaxed);
        const double wake = deadline - margin;
        const double left = wake - counterSeconds();
        if (left <= 0) break;
        LARGE_INTEGER due;
        // Negative: relative, in units of 100 ns.
        due.QuadPart = -static_cast<LONGLONG>(left * 1e7);
        if (!timer || !SetWaitableTimer(timer, &due, 0, nullptr, nullptr, FALSE)) {
            Sleep(static_cast<DWORD>(left * 1000) + 1);
            continue;
        }
        WaitForSingleObject(timer, INFINITE);
        const double late = counterSeconds() - wake;
        timerLateness.store(std::clamp(std::max(late, margin * 0.98), 0.0, mostLateness), std::memory_order_relaxed);
    }
    while (counterSeconds() < deadline) SwitchToThread();
}

double localTimeOfDay() {
    SYSTEMTIME local;
    GetLocalTime(&local);
    return local.wHour * 3600.0 + local.wMinute * 60.0 + local.wSecond + local.wMilliseconds * 1e-3;
}

}  // namespace froze
