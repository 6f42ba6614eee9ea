// CPU time of the FM emulation while a song-like load plays: 9 channels keyed on, each changing
// its note 8 times a second, rendered through the mixer in audio-callback-sized blocks.
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <utility>
#include <vector>

#include "sound/mixer.h"

namespace {

using froze::Mixer;
using froze::OplCore;

constexpr double audioSeconds = 60.0;
constexpr double stepSeconds = 0.125;
constexpr std::size_t blockFrames = 1024;
// Register offset of each channel's first operator; the second lies 3 higher, hence the pairs 0x20
// and 0x23, 0x40 and 0x43 in programVoices.
constexpr int operatorSlots[9] = {0, 1, 2, 8, 9, 10, 16, 17, 18};
// Block 4 F-numbers of a C major scale.
constexpr int scale[8] = {0x158, 0x182, 0x1B0, 0x1CA, 0x202, 0x241, 0x287, 0x2B0};

// Counts only the calling thread's CPU time, so the rendering must happen on this thread, as it
// does in measure.
double threadSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

void programVoices(Mixer& mixer) {
    for (int channel = 0; channel < 9; ++channel) {
        const int m = operatorSlots[channel];
        const int writes[][2] = {{0x20 + m, 0x21}, {0x23 + m, 0x21}, {0x40 + m, 0x18}, {0x43 + m, 0x04},
                                 {0x60 + m, 0xF4}, {0x63 + m, 0xF2}, {0x80 + m, 0x53}, {0x83 + m, 0x45}};
        for (const auto& write : writes)
            mixer.fmWrite(0.0, static_cast<std::uint8_t>(write[0]), static_cast<std::uint8_t>(write[1]));
    }
}

// Channels sit 3 scale notes apart: at step 0 they take notes 0, 3, 6, 1, 4, 7, 2, 5, 0. Channels
// 0 and 8 share a note but differ in block, 3 against 5.
void playStep(Mixer& mixer, int step) {
    const double time = step * stepSeconds;
    for (int channel = 0; channel < 9; ++channel) {
        const int fnumber = scale[(step + channel * 3) % 8];
        const int block = 3 + channel % 3;
        // The key must go off first, because the envelope starts again only when the key-on bit
        // changes from 0 to 1.
        mixer.fmWrite(time, static_cast<std::uint8_t>(0xB0 + channel), 0);
        mixer.fmWrite(time, static_cast<std::uint8_t>(0xA0 + channel), static_cast<std::uint8_t>(fnumber & 0xFF));
        // Key-on bit, block and the F-number's top two bits share this register. For 0x158 in
        // block 3, the low byte 0x58 went out above and this is 0x20 | 0x0C | 0x01 = 0x2D.
        mixer.fmWrite(time, static_cast<std::uint8_t>(0xB0 + channel),
                      static_cast<std::uint8_t>(0x20 | block << 2 | fnumber >> 8));
    }
}

// Each core gets a new mixer, and the voices are set up before the clock is read, so only notes
// and rendering count.
double measure(OplCore core) {
    Mixer mixer(core);
    programVoices(mixer);
    std::vector<std::int16_t> block(blockFrames);
    const auto totalFrames = static_cast<std::uint64_t>(audioSeconds * Mixer::sampleRate);
    int nextStep = 0;
    const double start = threadSeconds();
    while (mixer.renderedFrames() < totalFrames) {
        // The program runs a little ahead of the audio, as it does in a window.
        const double horizon = static_cast<double>(mixer.renderedFrames() + blockFrames) / Mixer::sampleRate;
        // Queues each step that falls before the end of the coming block, so its writes are in the
        // mixer before that block is rendered. nextStep carries on from block to block, so no step
        // is played twice.
        for (; nextStep * stepSeconds < horizon; ++nextStep) playStep(mixer, nextStep);
        mixer.render(block.data(), block.size());
    }
    return threadSeconds() - start;
}

}  // namespace

int main() {
    std::printf("FM emulation, 9 channels, notes changing every %.3f s, %.0f s of audio at %d Hz\n", stepSeconds,
                audioSeconds, Mixer::sampleRate);
    for (auto [core, name] : {std::pair{OplCore::Nuked, "nuked"}, std::pair{OplCore::Mame, "mame"}}) {
        const double cpu = measure(core);
        // CPU seconds over audio seconds: 1.5 s for 60 s of audio prints 2.50 %.
        std::printf("%-6s %6.3f s CPU  %5.2f %% of one core\n", name, cpu, 100.0 * cpu / audioSeconds);
    }
}
