#include "sound/mixer.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <deque>
#include <limits>
#include <mutex>
#include <numbers>
#include <vector>

namespace froze {

namespace {

// The speaker's square wave, band-limited with PolyBLEP and softened by a gentle low-pass, with
// a short ramp at each start and stop so that tones do not click. Its phase runs on from one
// tone to the next.
class SpeakerVoice {
public:
    // About a third of a loud FM voice's peak: the beeps stay clear without covering the music.
    static constexpr double amplitude = 3000.0;

    void start(std::uint64_t tone, double frequency) {
        tone_ = tone;
        step_ = frequency / sampleRate;
        target_ = 1.0;
    }
    // Only the tone that is sounding can be stopped: a later tone has replaced an earlier one.
    void stop(std::uint64_t tone) {
        if (tone == tone_) target_ = 0.0;
    }
    // Quiet for a second, as the chip rests (or never sounded).
    bool resting() const { return quietFrames_ >= restAfterQuietFrames; }

    double next() {
        double square = 0.0;
        if (target_ > 0.0 || gain_ > 0.0) {
            gain_ = target_ > gain_ ? std::min(target_, gain_ + rampStep) : std::max(target_, gain_ - rampStep);
            square = gain_ * bandLimitedSquare();
            phase_ += step_;
            if (phase_ >= 1.0) phase_ -= 1.0;
        }
        smoothed_ += smoothing * (square - smoothed_);
        const double out = amplitude * smoothed_;
        if (target_ > 0.0 || gain_ > 0.0 || std::abs(out) >= 0.5)
            quietFrames_ = 0;
        else if (quietFrames_ < restAfterQuietFrames)
            ++quietFrames_;
        return out;
    }

private:
    static constexpr double sampleRate = Mixer::sampleRate;
    static constexpr double rampStep = 1.0 / (0.0005 * sampleRate);
    static constexpr std::size_t restAfterQuietFrames = Mixer::sampleRate;
    static constexpr double lowPassHz = 7000.0;
    static inline const double smoothing = 1.0 - std::exp(-2.0 * std::numbers::pi * lowPassHz / sampleRate);

    // Removes the aliasing of the two steps per period.
    static double polyBlep(double t, double dt) {
        if (t < dt) {
            t /= dt;
            return t + t - t * t - 1.0;
        }
        if (t > 1.0 - dt) {
            t = (t - 1.0) / dt;
            return t * t + t + t + 1.0;
        }
        return 0.0;
    }

    double bandLimitedSquare() const {
        const double naive = phase_ < 0.5 ? 1.0 : -1.0;
        const double halfway = phase_ < 0.5 ? phase_ + 0.5 : phase_ - 0.5;
        return naive + polyBlep(phase_, step_) - polyBlep(halfway, step_);
    }

    std::uint64_t tone_ = 0;
    double phase_ = 0.0;
    double step_ = 0.0;
    double gain_ = 0.0;
    double target_ = 0.0;
    double smoothed_ = 0.0;
    std::size_t quietFrames_ = restAfterQuietFrames;
};

struct Event {
    enum class Kind { Fm, ToneOn, ToneOff };
    double time;
    Kind kind;
    std::uint8_t reg = 0;
    std::uint8_t value = 0;
    double frequency = 0.0;
    std::uint64_t tone = 0;
};

// Times that cannot be compared count as past: the event sounds at once.
double usableTime(double time) { return std::isnan(time) ? -std::numeric_limits<double>::infinity() : time; }

std::int16_t clampToSample(double value) {
    return static_cast<std::int16_t>(std::lround(std::clamp(value, -32768.0, 32767.0)));
}

}  // namespace

struct Mixer::State {
    explicit State(OplCore core) : chip(core) { due.reserve(1024); }

    // Held by whoever applies events or renders: the chip and the speaker.
    std::mutex renderMutex;
    FmEmulator chip;
    SpeakerVoice speaker;
    std::vector<Event> due;
    std::atomic<std::uint64_t> rendered{0};

    // Held only briefly, never while emulating: the waiting events, in time order.
    std::mutex queueMutex;
    std::deque<Event> queue;
    double latency = 0.0;
    // Sound that waited for a stream to resume sounds this many samples later, all of it alike:
    // whole samples, so that its events fall as far apart as they would have.
    double resumeDelayFrames = 0.0;
    std::uint64_t lastTone = 0;

    // Called with queueMutex held: where an event sounds in the stream, in samples.
    double sampleOf(const Event& event) const { return (event.time + latency) * sampleRate + resumeDelayFrames; }

    void apply(const Event& event) {
        switch (event.kind) {
            case Event::Kind::Fm: chip.write(event.reg, event.value); break;
            case Event::Kind::ToneOn: speaker.start(event.tone, event.frequency); break;
            case Event::Kind::ToneOff: speaker.stop(event.tone); break;
        }
    }

    // Events mostly arrive in time order, so the search from the back is short. Equal times keep
    // their order of arrival.
    void insert(const Event& event) {
        auto place = queue.end();
        while (place != queue.begin() && std::prev(place)->time > event.time) --place;
        queue.insert(place, event);
    }

    // Called with queueMutex held; true when the program thread must drain the queue.
    bool overfull() const { return queue.size() > maxQueuedEvents; }

    void drainOverflow() {
        std::lock_guard render(renderMutex);
        std::vector<Event> oldest;
        {
            std::lock_guard lock(queueMutex);
            const std::size_t keep = maxQueuedEvents / 2;
            if (queue.size() <= keep) return;
            const auto end = queue.end() - static_cast<std::ptrdiff_t>(keep);
            oldest.assign(queue.begin(), end);
            queue.erase(queue.begin(), end);
        }
        for (const Event& event : oldest) apply(event);
    }

    // Moves the events due at sample `now` into `due`; returns how many samples may be rendered
    // before the next event is due (at most `limit`).
    std::size_t takeDueEvents(std::uint64_t now, std::size_t limit) {
        std::lock_guard lock(queueMutex);
        const double dueBefore = static_cast<double>(now) + 0.5;
        while (!queue.empty() && sampleOf(queue.front()) < dueBefore) {
            due.push_back(queue.front());
            queue.pop_front();
        }
        if (queue.empty()) return limit;
        const double nextSample = std::floor(sampleOf(queue.front()) + 0.5);
        return static_cast<std::size_t>(std::min(nextSample - static_cast<double>(now), static_cast<double>(limit)));
    }
};

Mixer::Mixer(OplCore core) : state_(std::make_unique<State>(core)) {}

Mixer::~Mixer() = default;

void Mixer::fmWrite(double time, std::uint8_t reg, std::uint8_t value) {
    bool overfull;
    {
        std::lock_guard lock(state_->queueMutex);
        state_->insert({.time = usableTime(time), .kind = Event::Kind::Fm, .reg = reg, .value = value});
        overfull = state_->overfull();
    }
    if (overfull) state_->drainOverflow();
}

void Mixer::speakerTone(double start, double end, double frequency) {
    if (!(end > start) || !(frequency > 0.0) || frequency >= sampleRate / 2.0) return;
    bool overfull;
    {
        std::lock_guard lock(state_->queueMutex);
        const std::uint64_t tone = ++state_->lastTone;
        state_->insert({.time = start, .kind = Event::Kind::ToneOn, .frequency = frequency, .tone = tone});
        state_->insert({.time = end, .kind = Event::Kind::ToneOff, .tone = tone});
        overfull = state_->overfull();
    }
    if (overfull) state_->drainOverflow();
}

void Mixer::render(std::int16_t* out, std::size_t frames) {
    State& state = *state_;
    std::lock_guard render(state.renderMutex);
    std::size_t done = 0;
    while (done < frames) {
        const std::uint64_t now = state.rendered.load(std::memory_order_relaxed);
        const std::size_t span = state.takeDueEvents(now, frames - done);
        for (const Event& event : state.due) state.apply(event);
        state.due.clear();

        std::int16_t* part = out + done;
        state.chip.render(part, span);
        for (std::size_t i = 0; i < span; ++i) part[i] = clampToSample(part[i] + state.speaker.next());
        done += span;
        state.rendered.store(now + span, std::memory_order_relaxed);
    }
}

void Mixer::skip(std::size_t frames) {
    State& state = *state_;
    std::lock_guard render(state.renderMutex);
    const std::uint64_t end = state.rendered.load(std::memory_order_relaxed) + frames;
    state.takeDueEvents(end, 0);
    for (const Event& event : state.due) state.apply(event);
    state.due.clear();
    state.rendered.store(end, std::memory_order_relaxed);
}

void Mixer::setLatency(double seconds) {
    std::lock_guard lock(state_->queueMutex);
    state_->latency = std::isfinite(seconds) ? seconds : 0.0;
}

bool Mixer::atRest() const {
    std::lock_guard render(state_->renderMutex);
    std::lock_guard lock(state_->queueMutex);
    return state_->queue.empty() && state_->chip.resting() && state_->speaker.resting();
}

double Mixer::resume(double now) {
    State& state = *state_;
    std::lock_guard render(state.renderMutex);
    std::lock_guard lock(state.queueMutex);
    const double nowSample = std::isfinite(now) ? std::round(now * sampleRate) : 0.0;
    const double position = std::max(static_cast<double>(state.rendered.load(std::memory_order_relaxed)), nowSample);
    state.rendered.store(static_cast<std::uint64_t>(position), std::memory_order_relaxed);
    state.resumeDelayFrames = 0.0;
    if (state.queue.empty()) return 0.0;
    // Events stamped with no usable time sound at once anyway.
    const double first = std::floor(state.sampleOf(state.queue.front()) + 0.5);
    if (std::isfinite(first) && first < position) state.resumeDelayFrames = position - first;
    return state.resumeDelayFrames / sampleRate;
}

std::uint64_t Mixer::renderedFrames() const { return state_->rendered.load(std::memory_order_relaxed); }

}  // namespace froze
