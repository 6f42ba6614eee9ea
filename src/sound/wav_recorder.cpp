#include "sound/wav_recorder.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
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
    appendLittleEndian(header, 16, 4);  // fmt chunk size
    appendLittleEndian(header, 1, 2);   // PCM
    appendLittleEndian(header, 1, 2);   // mono
    appendLittleEndian(header, Mixer::sampleRate, 4);
    appendLittleEndian(header, Mixer::sampleRate * bytesPerSample, 4);  // bytes per second
    appendLittleEndian(header, bytesPerSample, 2);                      // block align
    appendLittleEndian(header, 16, 2);                                  // bits per sample
    header += "data";
    appendLittleEndian(header, dataBytes, 4);
    return header;
}

// H:MM:SS.hh of sound.
std::string soundLength(double seconds) {
    const auto hundredths = static_cast<long long>(std::floor(seconds * 100));
    char text[32];
    std::snprintf(text, sizeof text, "%lld:%02lld:%02lld.%02lld", hundredths / 360000, hundredths / 6000 % 60,
                  hundredths / 100 % 60, hundredths % 100);
    return text;
}

}  // namespace

struct WavRecorder::State {
    State(std::FILE* out, OplCore core, std::function<bool()> stop, std::uint64_t limit)
        : mixer(core), file(out), stopRequested(std::move(stop)), limitSamples(limit) {
        if (!file) {
            failure = "it is not open";
            valid = false;
            return;
        }
        seekable = std::ftell(file) >= 0;
        write(waveHeader(seekable ? 0 : limitSamples));
    }
    // A run that ends without finish() (an error that escapes it) still leaves a valid file.
    ~State() { close(); }

    // Once the file has failed, is full or a stop came, the sound goes nowhere.
    bool recording() const { return failure.empty() && !full && !stopped && !finished; }

    // Samples go to the file as program time passes, so a long run needs little memory.
    void renderUntil(double time) {
        if (!recording()) return;
        const double wanted = std::floor(time * Mixer::sampleRate + 0.5);
        if (!(wanted > static_cast<double>(written))) return;
        full = wanted > static_cast<double>(limitSamples);
        const std::uint64_t target = full ? limitSamples : static_cast<std::uint64_t>(wanted);
        for (bool first = true; written < target && failure.empty(); first = false) {
            // A block is a few milliseconds of work: a stop is noticed within a frame. A stretch of
            // one block or less (a frame's wait) is always whole, so that a run that a signal ends
            // between frames has all its sound, as its replay will.
            if (!first && stopRequested && stopRequested()) {
                stopped = true;
                return;
            }
            const auto count = static_cast<std::size_t>(std::min<std::uint64_t>(block.size(), target - written));
            mixer.render(block.data(), count);
            std::string bytes;
            bytes.reserve(2 * count);
            for (std::size_t i = 0; i < count; ++i) appendInt16LittleEndian(bytes, block[i]);
            write(bytes);
            written += count;
        }
    }

    void write(const std::string& bytes) {
        if (failure.empty() && std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size()) fail();
    }

    void fail() {
        if (failure.empty()) failure = std::strerror(errno ? errno : EIO);
    }

    // Writes the final sizes into the header, once; the file is the caller's to close. After a
    // failure the header is made to count what reached the file, which a full disk still has
    // room for: it takes no new byte.
    void close() {
        if (!file) return;
        if (std::fflush(file) != 0) fail();
        if (seekable) mendHeader();
        file = nullptr;
    }

    void mendHeader() {
        std::uint64_t samples = written;
        if (!failure.empty()) {
            std::clearerr(file);
            const long size = std::fseek(file, 0, SEEK_END) == 0 ? std::ftell(file) : -1;
            if (size < static_cast<long>(headerBytes)) {
                valid = false;
                return;
            }
            samples = static_cast<std::uint64_t>(size - static_cast<long>(headerBytes)) / bytesPerSample;
        }
        const auto header = waveHeader(samples);
        valid = std::fseek(file, 0, SEEK_SET) == 0 &&
                std::fwrite(header.data(), 1, header.size(), file) == header.size() && std::fflush(file) == 0;
        if (!valid) fail();
        if (valid) written = samples;
    }

    static constexpr std::size_t blockSamples = 4096;
    Mixer mixer;
    std::FILE* file;
    std::function<bool()> stopRequested;
    std::uint64_t limitSamples;
    bool seekable = false;
    std::string failure;
    bool valid = true;
    bool full = false;
    bool stopped = false;
    bool finished = false;
    std::uint64_t written = 0;
    std::array<std::int16_t, blockSamples> block{};
};

WavRecorder::WavRecorder(std::FILE* file, OplCore core, std::function<bool()> stopRequested, std::uint64_t limitSamples)
    : state_(
          std::make_unique<State>(file, core, std::move(stopRequested), std::min(limitSamples, formatLimitSamples))) {}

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

void WavRecorder::renderUntil(double time) { state_->renderUntil(time); }

bool WavRecorder::finish(double endTime) {
    if (!state_->finished) {
        state_->renderUntil(endTime);
        state_->close();
        state_->finished = true;
    }
    return state_->failure.empty() && !state_->full;
}

bool WavRecorder::reachedLimit() const { return state_->full; }

const std::string& WavRecorder::failure() const { return state_->failure; }

bool WavRecorder::valid() const { return state_->valid; }

double WavRecorder::secondsKept() const { return static_cast<double>(state_->written) / Mixer::sampleRate; }

std::string WavRecorder::whereTheSoundStops(double endTime) const {
    return "stops at " + soundLength(secondsKept()) + " of the run's " + soundLength(endTime);
}

}  // namespace froze
