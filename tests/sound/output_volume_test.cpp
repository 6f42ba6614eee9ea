/*
 * Checks how the output volume scales a block of samples in place: full volume and above change
 * nothing, lower settings quieten, and zero or mute gives silence.
 */
#include "sound/output_volume.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>

namespace froze {
namespace {

TEST(OutputVolume, LeavesTheFullMixAloneQuietensInEvenStepsAndMutes) {
    const std::array<std::int16_t, 4> mix{32767, -32768, 1000, -7};
    const auto scaled = [&](int percent, bool muted) {
        OutputVolume volume;
        volume.set(percent, muted);
        std::array<std::int16_t, 4> out = mix;
        volume.scale(out.data(), out.size());
        return out;
    };
    EXPECT_EQ(scaled(100, false), mix);
    EXPECT_EQ(scaled(150, false), mix);
    // Half volume leaves a quarter of the amplitude, rounded down rather than towards zero:
    // 8191.75 becomes 8191 and -1.75 becomes -2.
    EXPECT_EQ(scaled(50, false), (std::array<std::int16_t, 4>{8191, -8192, 250, -2}));
    EXPECT_EQ(scaled(0, false), (std::array<std::int16_t, 4>{0, 0, 0, 0}));
    EXPECT_EQ(scaled(100, true), (std::array<std::int16_t, 4>{0, 0, 0, 0}));
    // Each step down is quieter than the one above it.
    for (int percent = 10; percent <= 100; percent += 10)
        EXPECT_LT(scaled(percent - 10, false)[0], scaled(percent, false)[0]) << percent;
}

}  // namespace
}  // namespace froze
