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
    // A millisecond apart: no frame is held back long enough to go out regardless.
    double t = 1.0;
    const auto mayDraw = [&t](FramePacing& pacing, double left) {
        t += 0.001;
        return pacing.mayDraw(t, t + left);
    };
    FramePacing pacing(refresh);
    // Nothing is known of frames yet: only a deadline already passed stops one.
    EXPECT_TRUE(mayDraw(pacing, 0.0));
    EXPECT_FALSE(mayDraw(pacing, -0.001));
    // A dear frame is remembered, with a margin, and forgotten slowly.
    pacing.noteCost(0.004);
    EXPECT_FALSE(mayDraw(pacing, 0.004));
    EXPECT_TRUE(mayDraw(pacing, 0.005));
    for (int frame = 0; frame < 10; ++frame) pacing.noteCost(0.0);
    EXPECT_FALSE(mayDraw(pacing, 0.003));
    for (int frame = 0; frame < 200; ++frame) pacing.noteCost(0.0);
    EXPECT_TRUE(mayDraw(pacing, 0.001));
}

TEST(FramePacingTest, AFrameHeldBackLongEnoughGoesOutAllTheSame) {
    FramePacing pacing(refresh);
    pacing.noteCost(0.05);  // every frame dearer than the pauses
    double t = 1.0;
    for (; t < 1.0 + FramePacing::longestHeld; t += 0.02) EXPECT_FALSE(pacing.mayDraw(t, t + 0.02)) << t;
    EXPECT_TRUE(pacing.mayDraw(t, t + 0.02));
    // The next frame is held afresh.
    EXPECT_FALSE(pacing.mayDraw(t + 0.02, t + 0.04));
}

}  // namespace
}  // namespace froze
