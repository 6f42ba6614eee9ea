#include "backends/present/frame_pacing.h"

#include <gtest/gtest.h>

namespace froze {
namespace {

constexpr double refresh = 1.0 / 60.0;

TEST(FramePacingTest, OneFrameARefreshTheFirstAtOnce) {
    FramePacing pacing(refresh);
    EXPECT_FALSE(pacing.notBefore(5.0));
    pacing.presented(5.0);
    EXPECT_EQ(pacing.notBefore(5.0 + refresh / 2), 5.0 + refresh);
    EXPECT_FALSE(pacing.notBefore(5.0 + refresh));
    pacing.allowNextAtOnce();
    EXPECT_FALSE(pacing.notBefore(5.0 + refresh / 2));
}

TEST(FramePacingTest, AFrameThatWouldMakeAPauseLateWaits) {
    FramePacing pacing(refresh);
    // Nothing is known of frames yet: only a deadline already passed stops one.
    EXPECT_TRUE(pacing.fitsBefore(1.0, 1.0));
    EXPECT_FALSE(pacing.fitsBefore(1.0, 0.999));
    // A dear frame is remembered, with a margin, and forgotten slowly.
    pacing.noteCost(0.004);
    EXPECT_FALSE(pacing.fitsBefore(1.0, 1.004));
    EXPECT_TRUE(pacing.fitsBefore(1.0, 1.005));
    for (int frame = 0; frame < 10; ++frame) pacing.noteCost(0.0);
    EXPECT_FALSE(pacing.fitsBefore(1.0, 1.003));
    for (int frame = 0; frame < 200; ++frame) pacing.noteCost(0.0);
    EXPECT_TRUE(pacing.fitsBefore(1.0, 1.001));
}

}  // namespace
}  // namespace froze
