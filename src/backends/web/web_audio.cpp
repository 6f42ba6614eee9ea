#include "backends/web/web_audio.h"

#include <algorithm>
#include <cmath>

namespace froze {

namespace {

// When the stream's place drifts this far from program time (a stalled page, the audio started
// late), it is set right instead of letting every later event sound late or early.
constexpr double resyncTolerance = 0.05;
constexpr std::size_t skipChunk = 4096;
constexpr std::size_t longestRenderedGap = Mixer::sampleRate / 2;

}  // namespace

void WebAudio::fmWrite(double time, std::uint8_t reg, std::uint8_t value) {
    mixer_.fmWrite(time, reg, value);
    noteEvent(time);
}

void WebAudio::speakerTone(double start, double end, double frequency) {
    mixer_.speakerTone(start, end, frequency);
    noteEvent(end);
}

void WebAudio::noteEvent(double until) {
    if (until > lastEventEnd_) lastEventEnd_ = until;
    silentSince_ = -1.0;
    if (!asleep_) return;
    asleep_ = false;
    if (wake_) wake_();
}

void WebAudio::setLatency(double seconds) {
    latency_ = seconds;
    mixer_.setLatency(seconds);
}

bool WebAudio::sleepIfSilent() {
    if (asleep_) return true;
    const double heard = static_cast<double>(mixer_.renderedFrames()) / Mixer::sampleRate;
    const bool queued = lastEventEnd_ + latency_ >= heard;
    if (queued || silentSince_ < 0.0 || heard - silentSince_ < silenceBeforeSleep) return false;
    asleep_ = true;
    return true;
}

void WebAudio::renderAndDrop(std::size_t frames) {
    std::vector<std::int16_t> dropped(std::min(frames, skipChunk));
    while (frames > 0) {
        const std::size_t chunk = std::min(frames, skipChunk);
        mixer_.render(dropped.data(), chunk);
        frames -= chunk;
    }
}

void WebAudio::fill(float* out, std::size_t frames, double outputRate, double now) {
    if (frames == 0) return;
    const double step = outputRate > 0.0 ? Mixer::sampleRate / outputRate : 1.0;
    // The stream is heard up to what is rendered less what waits in source_.
    const double heard =
        (static_cast<double>(mixer_.renderedFrames()) - static_cast<double>(source_.size()) + position_) /
        Mixer::sampleRate;
    if (heard > now + resyncTolerance) {
        std::fill(out, out + frames, 0.0f);
        return;
    }
    if (heard < now - resyncTolerance) {
        source_.clear();
        position_ = 0.0;
        const auto behind = static_cast<std::size_t>(std::lround((now - heard) * Mixer::sampleRate));
        // A short gap is rendered, so that notes go on as they would have; a long one (the page
        // was frozen) is skipped, or emulating it would hold up the sound for seconds.
        if (behind > longestRenderedGap)
            mixer_.skip(behind);
        else
            renderAndDrop(behind);
    }
    // Linear interpolation between source samples; at the mixer's own rate it is a plain copy.
    const double last = position_ + static_cast<double>(frames - 1) * step;
    const auto needed = static_cast<std::size_t>(std::floor(last)) + 2;
    if (source_.size() < needed) {
        const std::size_t have = source_.size();
        source_.resize(needed);
        mixer_.render(source_.data() + have, needed - have);
    }
    for (std::size_t i = 0; i < frames; ++i) {
        const double x = position_ + static_cast<double>(i) * step;
        const auto j = static_cast<std::size_t>(x);
        const double fraction = x - static_cast<double>(j);
        const double sample = source_[j] + (source_[j + 1] - source_[j]) * fraction;
        out[i] = static_cast<float>(sample / 32768.0);
    }
    if (!std::all_of(out, out + frames, [](float sample) { return sample == 0.0f; }))
        silentSince_ = -1.0;
    else if (silentSince_ < 0.0)
        silentSince_ = static_cast<double>(mixer_.renderedFrames()) / Mixer::sampleRate;
    position_ += static_cast<double>(frames) * step;
    const auto used = std::min(source_.size(), static_cast<std::size_t>(position_));
    source_.erase(source_.begin(), source_.begin() + static_cast<std::ptrdiff_t>(used));
    position_ -= static_cast<double>(used);
}

}  // namespace froze
