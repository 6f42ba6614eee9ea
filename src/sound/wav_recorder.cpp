#include "sound/wav_recorder.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "common/little_endian.h"

namespace froze {

namespace {

constexpr std::size_t headerBytes = 44;
constexpr std::uint32_t bytesPerSample = 2;
static_assert(WavRecorder::formatLimitSamples == (0xFFFFFFFFull - (headerBytes - 8)) / bytesPerSample);

std::string waveHeader(std::uint64_t samples) {
    const auto dataBytes = static_cast<std::uint32_t>(samples * bytesPerSample);
    std::string header = "RIFF";
    appendLittleEndian(header, static_cast<std::uint32_t>(headerBytes - 8) + dataBytes, 4);
    header += "WAVEfmt ";
    appendLittleEndian(header, 16, 4);                                    // fmt chunk size
    appendLittleEndian(header, 1, 2);                                     // PCM
    appendLittleEndian(header, 1, 2);                                     // mono
    appendLittleEndian(header, Mixer::sampleRate, 4);
    appendLittleEndian(header, Mixer::sampleRate * bytesPerSample, 4);  // bytes per second
    appendLittleEndian(header, bytesPerSample, 2);                        // block align
    appendLittleEndian(header, 16, 2);                                    // bits per sample
    header += "data";
    appendLittleEndian(header, dataBytes, 4);
    return header;
}

}  // namespace

struct WavRecorder::State {
    State(const std::string& path, OplCore core, std::function<bool()> stop, std::uint64_t limit)
        : mixer(core), file(std::fopen(path.c_str(), "wb")), stopRequested(std::move(stop)), limitSamples(limit) {
        const auto header = waveHeader(0);
        ok = file && std::fwrite(header.data(), 1, header.size(), file) == header.size();
    }
    ~State() { close(); }

    // Once the file has failed, is full or a stop came, the sound goes nowhere.
    bool recording() const { return ok && !full && !stopped && !finished; }

    // Samples go to the file as program time passes, so a long run needs little memory.
    void renderUntil(double time) {
        if (!recording()) return;
        const double wanted = std::floor(time * Mixer::sampleRate + 0.5);
        if (!(wanted > static_cast<double>(written))) return;
        full = wanted > static_cast<double>(limitSamples);
        const std::uint64_t target = full ? limitSamples : static_cast<std::uint64_t>(wanted);
        while (written < target && ok) {
            // A block is a few milliseconds of work: a stop is noticed within a frame.
            if (stopRequested && stopRequested()) {
                stopped = true;
                return;
            }
            const auto count = static_cast<std::size_t>(std::min<std::uint64_t>(block.size(), target - written));
            mixer.render(block.data(), count);
            writeSamples(count);
            written += count;
        }
    }

    void writeSamples(std::size_t count) {
        std::string bytes;
        bytes.reserve(2 * count);
        for (std::size_t i = 0; i < count; ++i) appendInt16LittleEndian(bytes, block[i]);
        if (std::fwrite(bytes.data(), 1, 2 * count, file) != 2 * count) ok = false;
    }

    // Writes the final sizes into the header and closes the file.
    void close() {
        if (!file) return;
        const auto header = waveHeader(written);
        if (std::fseek(file, 0, SEEK_SET) != 0 || std::fwrite(header.data(), 1, header.size(), file) != header.size())
            ok = false;
        if (std::fclose(file) != 0) ok = false;
        file = nullptr;
    }

    static constexpr std::size_t blockSamples = 4096;
    Mixer mixer;
    std::FILE* file;
    std::function<bool()> stopRequested;
    std::uint64_t limitSamples;
    bool ok = false;
    bool full = false;
    bool stopped = false;
    bool finished = false;
    std::uint64_t written = 0;
    std::array<std::int16_t, blockSamples> block{};
};

WavRecorder::WavRecorder(std::string path, OplCore core, std::function<bool()> stopRequested,
                         std::uint64_t limitSamples)
    : state_(
          std::make_unique<State>(path, core, std::move(stopRequested), std::min(limitSamples, formatLimitSamples))) {}

WavRecorder::~WavRecorder() = default;

// An FM write happens at the program's present, so everything before it can be rendered. Tones
// may be booked ahead of time and wait in the mixer's queue.
void WavRecorder::fmWrite(double time, std::uint8_t reg, std::uint8_t value) {
    state_->renderUntil(time);
    if (state_->recording()) state_->mixer.fmWrite(time, reg, value);
}

void WavRecorder::speakerTone(double start, double end, double frequency) {
    if (state_->recording()) state_->mixer.speakerTone(start, end, frequency);
}

bool WavRecorder::finish(double endTime) {
    if (!state_->finished) {
        state_->renderUntil(endTime);
        state_->close();
        state_->finished = true;
    }
    return state_->ok && !state_->full;
}

bool WavRecorder::reachedLimit() const { return state_->full; }

double WavRecorder::secondsKept() const { return static_cast<double>(state_->written) / Mixer::sampleRate; }

}  // namespace froze
