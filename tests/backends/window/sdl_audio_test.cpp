// The window's audio device through SDL's disk driver, which plays into a file (made anew at
// every opening) at the pace of a real device. Needs no display.
#include "backends/window/sdl_audio.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "host/clock.h"
#include "support/temp_folder.h"
#include "virtual_screen.h"

namespace froze {
namespace {

using DeviceState = AudioDeviceKeeper::DeviceState;

// memcpy asks no alignment of the string's bytes. An odd last byte is dropped: 7 bytes give 3
// samples, for which 6 bytes are copied.
std::vector<std::int16_t> samplesOf(const std::string& bytes) {
    std::vector<std::int16_t> samples(bytes.size() / sizeof(std::int16_t));
    std::memcpy(samples.data(), bytes.data(), samples.size() * sizeof(std::int16_t));
    return samples;
}

TEST(SdlAudioTest, DeviceClosesInSilenceAndABeepOpensItAndPlaysWhole) {
    const testing::TempFolder folder("sdl-audio");
    // Both variables must stand before open(), since SDL reads them as it picks its driver and
    // opens the device.
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", folder.file("played.raw").c_str(), 1);
    const double start = monotonicSeconds();
    std::string why;
    {
        // This clock counts from `start`, and `at` below is taken the same way, so the tone's
        // times and the audio's lie on one scale.
        SdlAudio audio(OplCore::Nuked, [start] { return monotonicSeconds() - start; });
        ASSERT_TRUE(audio.open(why)) << why;
        const AudioDeviceKeeper& keeper = *audio.keeper();
        const auto closed = [&] { return keeper.deviceState() == DeviceState::closed; };
        ASSERT_EQ(testing::waitFor("the device to close in silence", closed), "");

        const double at = monotonicSeconds() - start;
        audio.output().speakerTone(at, at + 0.05, 1175.0);
        ASSERT_EQ(testing::waitFor("the beep to open the device", [&] { return keeper.reopenings() == 1; }), "");
        // Waiting for the close lets the tone play out before the scope destroys `audio`; the file
        // is read only after that.
        ASSERT_EQ(testing::waitFor("the device to close after the beep", closed), "");
        EXPECT_LT(keeper.lastResumeDelay(), 0.1);
    }
    unsetenv("SDL_AUDIODRIVER");
    unsetenv("SDL_DISKAUDIOFILE");

    // The beep alone, out of a mixer at rest.
    Mixer alone(OplCore::Nuked);
    std::vector<std::int16_t> expected(512);
    while (!alone.atRest()) alone.render(expected.data(), expected.size());
    // The end at 1e9 s lies far beyond what is rendered, so the expected samples hold no trace of
    // the tone's stop.
    alone.speakerTone(static_cast<double>(alone.renderedFrames()) / Mixer::sampleRate, 1e9, 1175.0);
    expected.resize(static_cast<std::size_t>(0.05 * Mixer::sampleRate));
    alone.render(expected.data(), expected.size());
    expected.erase(expected.begin(), std::find_if(expected.begin(), expected.end(), [](auto s) { return s != 0; }));

    const std::vector<std::int16_t> played = samplesOf(folder.read("played.raw"));
    // Leading silence is skipped here as it was in `expected`, so the moment at which the device
    // opened does not matter to the comparison.
    std::size_t onset = 0;
    while (onset < played.size() && played[onset] == 0) ++onset;
    ASSERT_GE(played.size(), onset + expected.size()) << "the beep is not all in what the device played";
    EXPECT_EQ(std::vector<std::int16_t>(played.begin() + static_cast<std::ptrdiff_t>(onset),
                                        played.begin() + static_cast<std::ptrdiff_t>(onset + expected.size())),
              expected);
}

}  // namespace
}  // namespace froze
