#pragma once
// Helpers shared by the benchmarks: scripted keys in front of a real backend, and the process's
// CPU time and peak memory. On a virtual clock they use the program's VirtualClockBackend.
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

#include "backends/headless/virtual_clock_backend.h"
#include "machine/forwarding_backend.h"
#include "machine/key_names.h"
#include "machine/key_queue.h"

namespace froze::bench {

inline double cpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
}

inline double peakMemoryMb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;  // kilobytes on Linux
}

inline double monotonicSeconds() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// The game's files live beside the game.
inline bool enterGameDirectory() {
    if (chdir(FROZE_GAME_DIR) == 0) return true;
    std::fprintf(stderr, "cannot change to %s\n", FROZE_GAME_DIR);
    return false;
}

inline std::vector<Key> keysFromTokens(const std::vector<std::string>& tokens) {
    std::vector<Key> keys;
    for (const std::string& token : tokens) {
        if (const auto key = keyFromToken(token)) keys.push_back(*key);
    }
    return keys;
}

// Types `script` into the program one key per `gap` seconds, then calls `afterRead` after every
// keyboard read (it may end the run by throwing ProgramEnd).
class ScriptedKeys : public ForwardingBackend {
public:
    ScriptedKeys(Backend& inner, std::vector<Key> script, double gap)
        : ForwardingBackend(inner), script_(std::move(script)), gap_(gap) {}

    std::function<void()> afterRead;
    bool scriptDone() const { return next_ >= script_.size(); }
    double lastKeyTime() const { return lastKeyTime_; }

    void attach(const Screen& screen, KeyInput& keys) override {
        keys_ = &keys;
        ForwardingBackend::attach(screen, keys);
    }
    void keyboardRead(bool waitingForPress) override {
        ForwardingBackend::keyboardRead(waitingForPress);
        const double t = inner().now();
        if (!scriptDone() && t >= lastKeyTime_ + gap_) {
            keys_->push(script_[next_++]);
            lastKeyTime_ = t;
        }
        if (afterRead) afterRead();
    }

private:
    std::vector<Key> script_;
    double gap_;
    std::size_t next_ = 0;
    double lastKeyTime_ = 0.0;
    KeyInput* keys_ = nullptr;
};

inline double median(std::vector<double> values) {
    if (values.empty()) return 0.0;
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2.0;
}

}  // namespace froze::bench
