#include "sound/stream_resync.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "sound/mixer.h"
#include "support/sound_fixture.h"

namespace froze::testing {
namespace {

std::size_t samplesOf(double seconds) { return static_cast<std::size_t>(std::lround(seconds * Mixer::sampleRate)); }

TEST(StreamResyncTest, AStreamStrayingTooFarFromProgramTimeIsSetRight) {
    struct Case {
        double streamTime;
        bool holdBack;
        std::size_t catchUp;
    };
    // Program time 10 s; the tolerance is 50 ms either way.
    const Case cases[] = {
        {10.0, false, 0},  {10.049, false, 0},           {9.951, false, 0},
        {10.051, true, 0}, {9.9, false, samplesOf(0.1)}, {0.0, false, samplesOf(10.0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.streamTime);
        const StreamResync resync = resyncStream(c.streamTime, 10.0);
        EXPECT_EQ(resync.holdBack, c.holdBack);
        EXPECT_EQ(resync.catchUp, c.catchUp);
    }
}

// Rendered (a short gap) or skipped (a long one), the stream lands where it was sent, and what
// was written before and during the gap is in effect after it.
TEST(StreamResyncTest, CatchingUpLeavesTheMixerAtItsPlaceWithEveryWriteInEffect) {
    for (const double gap : {0.3, 600.0}) {
        SCOPED_TRACE(gap);
        Mixer mixer(OplCore::Mame);
        for (auto [reg, value] : sineVoice)
            mixer.fmWrite(0.0, static_cast<std::uint8_t>(reg), static_cast<std::uint8_t>(value));
        mixer.fmWrite(gap / 2, keyOnChannel0.first, keyOnChannel0.second);
        catchUp(mixer, samplesOf(gap));
        EXPECT_EQ(mixer.renderedFrames(), samplesOf(gap));
        std::vector<std::int16_t> after(samplesOf(0.2));
        mixer.render(after.data(), after.size());
        EXPECT_NEAR(zeroCrossingFrequency(after, after.size() / 4, after.size(), Mixer::sampleRate), sineVoiceHz, 3.0);
    }
}

}  // namespace
}  // namespace froze::testing
