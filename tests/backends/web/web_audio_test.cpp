#include "backends/web/web_audio.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "support/sound_fixture.h"

namespace froze::testing {
namespace {

// The page's audio, pulled block by block as the browser's audio callback does at `rate`, for
// `seconds` of program time that runs along with it.
std::vector<float> pull(WebAudio& audio, double rate, double seconds, std::size_t block = 1024) {
    std::vector<float> out;
    std::vector<float> part(block);
    double now = 0.0;
    while (static_cast<double>(out.size()) < seconds * rate) {
        audio.fill(part.data(), block, rate, now);
        out.insert(out.end(), part.begin(), part.end());
        now += static_cast<double>(block) / rate;
    }
    return out;
}

double crossingsFrequency(const std::vector<float>& samples, std::size_t begin, double rate) {
    int crossings = 0;
    for (std::size_t i = begin + 1; i < samples.size(); ++i)
        if ((samples[i - 1] < 0) != (samples[i] < 0)) ++crossings;
    return crossings / 2.0 * rate / static_cast<double>(samples.size() - begin);
}

void playSine(Mixer& mixer) {
    for (auto [reg, value] : sineVoice)
        mixer.fmWrite(0.0, static_cast<std::uint8_t>(reg), static_cast<std::uint8_t>(value));
    mixer.fmWrite(0.0, keyOnChannel0.first, keyOnChannel0.second);
}

// Browsers that will not run at the chip's rate get its stream converted: the pitch stays.
TEST(WebAudioTest, ThePitchIsTheSameAtAnyOutputRate) {
    for (const double rate : {49716.0, 48000.0, 44100.0, 96000.0}) {
        WebAudio audio(OplCore::Mame);
        playSine(audio.mixer());
        const std::vector<float> out = pull(audio, rate, 1.0);
        EXPECT_NEAR(crossingsFrequency(out, out.size() / 10, rate), sineVoiceHz, 2.0) << rate;
    }
}

// A page the browser froze for minutes comes back at once: the gap is skipped, not emulated,
// and what was written meanwhile sounds from then on.
TEST(WebAudioTest, ALongStallIsSkippedAndTheSoundGoesOnFromProgramTime) {
    WebAudio audio(OplCore::Nuked);
    std::vector<float> block(1024);
    audio.fill(block.data(), block.size(), 49716.0, 0.0);
    playSine(audio.mixer());
    audio.fill(block.data(), block.size(), 49716.0, 600.0);
    EXPECT_GE(audio.mixer().renderedFrames(), static_cast<std::uint64_t>(600.0 * 49716.0));
    EXPECT_LT(audio.mixer().renderedFrames(), static_cast<std::uint64_t>(600.1 * 49716.0));
    float loudest = 0.0f;
    for (int i = 0; i < 20; ++i) {
        audio.fill(block.data(), block.size(), 49716.0, 600.0 + i * 1024 / 49716.0);
        for (const float sample : block) loudest = std::max(loudest, std::fabs(sample));
    }
    EXPECT_GT(loudest, 0.05f);
}

// Silence lets the output sleep; the next event wakes it once, and after the wake (however late
// the page's audio starts again) the event still sounds at its own program time.
TEST(WebAudioTest, SilenceSleepsAndTheNextEventWakesItInTime) {
    constexpr double rate = 49716.0;
    constexpr double latency = 0.045;
    WebAudio audio(OplCore::Nuked);
    audio.setLatency(latency);
    int wakes = 0;
    audio.onWake([&wakes] { ++wakes; });
    std::vector<float> block(1024);
    double now = 0.0;
    bool slept = false;
    while (!slept && now < 3.0) {
        audio.fill(block.data(), block.size(), rate, now);
        now += static_cast<double>(block.size()) / rate;
        slept = audio.sleepIfSilent();
    }
    ASSERT_TRUE(slept);
    EXPECT_GE(now, WebAudio::silenceBeforeSleep);

    const double eventTime = 5.0;
    audio.speakerTone(eventTime, eventTime + 0.5, 1174.66);
    audio.fmWrite(eventTime, keyOnChannel0.first, keyOnChannel0.second);
    EXPECT_EQ(wakes, 1);
    EXPECT_FALSE(audio.sleepIfSilent());

    const double resumedAt = eventTime + 0.01;
    std::vector<float> out(4096);
    audio.fill(out.data(), out.size(), rate, resumedAt);
    const auto first = std::find_if(out.begin(), out.end(), [](float sample) { return sample != 0.0f; });
    ASSERT_NE(first, out.end());
    EXPECT_NEAR(static_cast<double>(first - out.begin()), (eventTime + latency - resumedAt) * rate, 2.0);
}

// Sound that is playing, or a tone still to come, keeps the output awake.
TEST(WebAudioTest, SoundPlayingOrStillToComeKeepsTheOutputAwake) {
    constexpr double rate = 49716.0;
    for (const bool toneToCome : {false, true}) {
        WebAudio audio(OplCore::Mame);
        if (toneToCome)
            audio.speakerTone(2.5, 2.6, 440.0);
        else
            playSine(audio.mixer());
        std::vector<float> block(1024);
        bool slept = false;
        for (double now = 0.0; now < 2.4 && !slept; now += static_cast<double>(block.size()) / rate) {
            audio.fill(block.data(), block.size(), rate, now);
            slept = audio.sleepIfSilent();
        }
        EXPECT_FALSE(slept) << toneToCome;
    }
}

}  // namespace
}  // namespace froze::testing
