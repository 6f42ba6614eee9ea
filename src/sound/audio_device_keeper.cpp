#include "sound/audio_device_keeper.h"

namespace froze {

AudioDeviceKeeper::AudioDeviceKeeper(Mixer& mixer, AudioDevice& device, std::function<double()> clock)
    : mixer_(mixer), device_(device), clock_(std::move(clock)) {}

// The thread comes after the start: whatever starting the device did is done when it runs.
void AudioDeviceKeeper::start() {
    device_.start();
    thread_ = std::thread([this] { run(); });
}

void AudioDeviceKeeper::stop() {
    if (!thread_.joinable()) return;
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    news_.notify_one();
    thread_.join();
    if (state_.load() != DeviceState::open) return;
    device_.close();
    state_ = DeviceState::closed;
}

void AudioDeviceKeeper::fmWrite(double time, std::uint8_t reg, std::uint8_t value) {
    mixer_.fmWrite(time, reg, value);
    wakeDevice();
}

void AudioDeviceKeeper::speakerTone(double start, double end, double frequency) {
    mixer_.speakerTone(start, end, frequency);
    wakeDevice();
}

// The event is in the mixer before the state is read: a device closing meanwhile finds it there.
void AudioDeviceKeeper::wakeDevice() {
    if (state_.load() != DeviceState::closed) return;
    {
        std::lock_guard lock(mutex_);
        soundWaiting_ = true;
    }
    news_.notify_one();
}

void AudioDeviceKeeper::bufferPlayed() {
    if (restReported_.load() || !mixer_.atRest()) return;
    {
        std::lock_guard lock(mutex_);
        restReported_ = true;
    }
    news_.notify_one();
}

void AudioDeviceKeeper::run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        news_.wait(lock, [this] {
            const DeviceState state = state_.load();
            return stopping_ || (state == DeviceState::open && restReported_.load()) ||
                   (state == DeviceState::closed && soundWaiting_);
        });
        if (stopping_) return;
        const bool open = state_.load() == DeviceState::open;
        soundWaiting_ = false;
        lock.unlock();
        if (open)
            closeAtRest();
        else
            reopen();
        lock.lock();
    }
}

void AudioDeviceKeeper::closeAtRest() {
    // Sound came since the rest was seen: the device plays on, and reports the next rest.
    if (!mixer_.atRest()) {
        restReported_ = false;
        return;
    }
    device_.close();
    {
        std::lock_guard lock(mutex_);
        state_ = DeviceState::closed;
        restReported_ = false;
    }
    // Sound that came while the device closed, too early to wake it.
    if (mixer_.atRest()) return;
    {
        std::lock_guard lock(mutex_);
        soundWaiting_ = true;
    }
}

void AudioDeviceKeeper::reopen() {
    std::string why;
    if (!device_.reopen(why)) {
        {
            std::lock_guard lock(mutex_);
            state_ = DeviceState::lost;
        }
        device_.lost(why);
        return;
    }
    lastResumeDelay_ = mixer_.resume(clock_());
    {
        std::lock_guard lock(mutex_);
        state_ = DeviceState::open;
    }
    ++reopenings_;
    device_.start();
}

}  // namespace froze
