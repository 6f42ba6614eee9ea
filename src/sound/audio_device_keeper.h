#pragma once
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "machine/sound_sink.h"
#include "sound/mixer.h"

namespace froze {

// An output that plays the Mixer's stream. From start to close its own thread pulls the stream
// and calls AudioDeviceKeeper::bufferPlayed after each buffer.
class AudioDevice {
public:
    virtual ~AudioDevice() = default;
    // Opens the device again, not yet playing; false, with the system's word in `why`, when it
    // cannot.
    virtual bool reopen(std::string& why) = 0;
    virtual void start() = 0;
    // Once this returns no pull runs, nor will one until the next start.
    virtual void close() = 0;
    // The device could not be opened again: the program plays silent from here.
    virtual void lost(const std::string& why) = 0;
};

// Keeps an audio device open only while there is sound to play: a device playing silence still
// wakes for every buffer. Once the Mixer is at rest the device is closed; the next sound opens it
// again on the keeper's own thread, so the program never waits for it. That sound waits in the
// mixer meanwhile and is delayed, whole, by what the opening took beyond the stream's latency.
class AudioDeviceKeeper : public SoundSink {
public:
    enum class DeviceState { open, closed, lost };

    // `device` is open, not yet playing; `clock` gives program time.
    AudioDeviceKeeper(Mixer& mixer, AudioDevice& device, std::function<double()> clock);
    ~AudioDeviceKeeper() override { stop(); }
    AudioDeviceKeeper(const AudioDeviceKeeper&) = delete;
    AudioDeviceKeeper& operator=(const AudioDeviceKeeper&) = delete;

    void fmWrite(double time, std::uint8_t reg, std::uint8_t value) override;
    void speakerTone(double start, double end, double frequency) override;
    // Starts the device and keeps it from then on.
    void start();
    // On the device's thread, after each buffer it took from the mixer.
    void bufferPlayed();
    // Ends the keeper's thread and closes the device: no pull runs once this returns. Before the
    // device's owner goes, while the keeper its pulls call is still whole.
    void stop();

    DeviceState deviceState() const { return state_.load(); }
    // How often the device was opened again, and how late the sound that opened it last was.
    std::uint64_t reopenings() const { return reopenings_.load(); }
    double lastResumeDelay() const { return lastResumeDelay_.load(); }

private:
    void run();
    void closeAtRest();
    void reopen();
    void wakeDevice();

    Mixer& mixer_;
    AudioDevice& device_;
    std::function<double()> clock_;
    std::atomic<DeviceState> state_{DeviceState::open};
    std::atomic<bool> restReported_{false};
    std::atomic<std::uint64_t> reopenings_{0};
    std::atomic<double> lastResumeDelay_{0.0};
    std::mutex mutex_;
    std::condition_variable news_;
    bool soundWaiting_ = false;  // while closed
    bool stopping_ = false;
    std::thread thread_;
};

}  // namespace froze
