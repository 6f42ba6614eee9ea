#include "sound/audio_device_keeper.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "support/sound_fixture.h"

namespace froze::testing {
namespace {

constexpr std::size_t bufferFrames = 512;

// A device whose thread, while started, pulls buffers as fast as it can and keeps what it played
// since it last opened. Opening again can be held up, as a real device's opening takes time.
class FakeDevice : public AudioDevice {
public:
    explicit FakeDevice(Mixer& mixer) : mixer_(mixer) {}
    ~FakeDevice() override { close(); }

    void plays(AudioDeviceKeeper& keeper) { keeper_ = &keeper; }
    void holdOpenings(bool hold) {
        {
            std::lock_guard lock(mutex_);
            holdOpenings_ = hold;
        }
        changed_.notify_all();
    }
    void failOpenings() { failOpenings_ = true; }
    // Runs once, on the closing thread, as the device has closed.
    void onNextClose(std::function<void()> closing) {
        std::lock_guard lock(mutex_);
        onNextClose_ = std::move(closing);
    }
    // What it played since it last opened, once it has closed.
    std::vector<std::int16_t> played() {
        std::lock_guard lock(mutex_);
        return played_;
    }
    std::string lostWhy() {
        std::lock_guard lock(mutex_);
        return lostWhy_;
    }

    bool reopen(std::string& why) override {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return !holdOpenings_; });
        if (failOpenings_) {
            why = "the card is gone";
            return false;
        }
        played_.clear();
        return true;
    }
    void start() override {
        playing_ = true;
        thread_ = std::thread([this] {
            std::vector<std::int16_t> buffer(bufferFrames);
            while (playing_) {
                mixer_.render(buffer.data(), buffer.size());
                {
                    std::lock_guard lock(mutex_);
                    played_.insert(played_.end(), buffer.begin(), buffer.end());
                }
                keeper_->bufferPlayed();
            }
        });
    }
    void close() override {
        playing_ = false;
        if (thread_.joinable()) thread_.join();
        std::function<void()> closing;
        {
            std::lock_guard lock(mutex_);
            closing = std::exchange(onNextClose_, {});
        }
        if (closing) closing();
    }
    void lost(const std::string& why) override {
        std::lock_guard lock(mutex_);
        lostWhy_ = why;
    }

private:
    Mixer& mixer_;
    AudioDeviceKeeper* keeper_ = nullptr;
    std::atomic<bool> playing_{false};
    std::atomic<bool> failOpenings_{false};
    std::thread thread_;
    std::function<void()> onNextClose_;
    std::mutex mutex_;
    std::condition_variable changed_;
    bool holdOpenings_ = false;
    std::vector<std::int16_t> played_;
    std::string lostWhy_;
};

// Polls `done` for a minute at most: a loaded machine is slow, never wrong.
template <class Condition>
bool waitFor(Condition done) {
    const auto limit = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (!done())
        if (std::chrono::steady_clock::now() >= limit)
            return false;
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return true;
}

using DeviceState = AudioDeviceKeeper::DeviceState;

// The keeper in front of a fake device, playing from the start, at program time 10 s.
struct KeptDevice {
    KeptDevice() : mixer(OplCore::Nuked), device(mixer), keeper(mixer, device, [] { return 10.0; }) {
        device.plays(keeper);
        keeper.start();
    }
    bool closes() {
        return waitFor([&] { return keeper.deviceState() == DeviceState::closed; });
    }

    Mixer mixer;
    FakeDevice device;
    AudioDeviceKeeper keeper;
};

// What the sound made by `play` sounds like from its start, out of a mixer at rest.
std::vector<std::int16_t> heardAlone(void (*play)(SoundSink&, double), std::size_t frames) {
    Mixer mixer(OplCore::Nuked);
    std::vector<std::int16_t> out(bufferFrames);
    while (!mixer.atRest()) mixer.render(out.data(), out.size());
    play(mixer, static_cast<double>(mixer.renderedFrames()) / Mixer::sampleRate);
    out.resize(frames);
    mixer.render(out.data(), out.size());
    return out;
}

void beep(SoundSink& sound, double at) { sound.speakerTone(at, at + 0.05, 1175.0); }

void fmNote(SoundSink& sound, double at) {
    for (auto [reg, value] : sineVoice)
        sound.fmWrite(at, static_cast<std::uint8_t>(reg), static_cast<std::uint8_t>(value));
    sound.fmWrite(at, keyOnChannel0.first, keyOnChannel0.second);
    sound.fmWrite(at + 0.1, 0xB0, 0x00);
}

struct WakeCase {
    const char* name;
    void (*play)(SoundSink&, double);
};

class AudioDeviceKeeperWakeTest : public ::testing::TestWithParam<WakeCase> {};

// The sound was made 0.1 s before the device played again: it is delayed by that, and whole.
TEST_P(AudioDeviceKeeperWakeTest, ClosesAtRestAndTheNextSoundOpensItAndPlaysWhole) {
    KeptDevice kept;
    ASSERT_TRUE(kept.closes()) << "the device never closed in silence";
    kept.device.holdOpenings(true);
    GetParam().play(kept.keeper, 9.9);
    kept.device.holdOpenings(false);
    ASSERT_TRUE(waitFor([&] { return kept.keeper.reopenings() == 1; })) << "the sound did not open the device";
    ASSERT_TRUE(kept.closes()) << "the device did not close again after the sound";

    EXPECT_NEAR(kept.keeper.lastResumeDelay(), 0.1, 1.0 / Mixer::sampleRate);
    const std::size_t frames = Mixer::sampleRate / 4;
    std::vector<std::int16_t> played = kept.device.played();
    ASSERT_GE(played.size(), frames);
    played.resize(frames);
    EXPECT_EQ(played, heardAlone(GetParam().play, frames));
}

INSTANTIATE_TEST_SUITE_P(Sounds, AudioDeviceKeeperWakeTest,
                         ::testing::Values(WakeCase{"speaker", &beep}, WakeCase{"fm", &fmNote}),
                         [](const auto& info) { return std::string(info.param.name); });

// A sound made as the device closes, too late for the device and too early to wake it.
TEST(AudioDeviceKeeperTest, SoundMadeWhileItClosesOpensItAgain) {
    KeptDevice kept;
    kept.device.onNextClose([&] { beep(kept.keeper, 10.0); });
    ASSERT_TRUE(kept.closes());
    ASSERT_TRUE(waitFor([&] { return kept.keeper.reopenings() == 1; })) << "the sound is left behind a closed device";
    ASSERT_TRUE(kept.closes());
    EXPECT_TRUE(kept.mixer.atRest());
}

TEST(AudioDeviceKeeperTest, DeviceThatWillNotOpenAgainIsLostAndSaysWhy) {
    KeptDevice kept;
    ASSERT_TRUE(kept.closes());
    kept.device.failOpenings();
    beep(kept.keeper, 10.0);
    ASSERT_TRUE(waitFor([&] { return kept.keeper.deviceState() == DeviceState::lost; }));
    EXPECT_EQ(kept.device.lostWhy(), "the card is gone");
    beep(kept.keeper, 10.1);
    EXPECT_EQ(kept.keeper.reopenings(), 0u);
}

}  // namespace
}  // namespace froze::testing
