#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>

namespace froze {

// The player's volume on the way to the sound device: the mix itself, and so a WAV render or a
// record, never changes with it. Set on the program's thread, applied on the audio thread.
class OutputVolume {
public:
    // `percent` from 0 to 100; muted is silent whatever the per cent.
    void set(int percent, bool muted);
    void scale(std::int16_t* samples, std::size_t count) const;

private:
    // Of 1 << gainBits; the full volume leaves samples as they are.
    static constexpr int gainBits = 15;
    std::atomic<std::int32_t> gain_{1 << gainBits};
};

}  // namespace froze
