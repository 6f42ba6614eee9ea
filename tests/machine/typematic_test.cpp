#include "machine/typematic.h"

#include <gtest/gtest.h>

#include <vector>

namespace froze {
namespace {

std::vector<Key> drain(KeyQueue& keys) {
    std::vector<Key> out;
    while (!keys.empty()) out.push_back(keys.pop());
    return out;
}

TEST(Typematic, RepeatsTheHeldKeyAfterTheDelayAtTheRate) {
    Typematic typematic;
    KeyQueue keys;
    typematic.press(1, "a", 10.0, keys);
    typematic.deliverRepeats(10.49, keys);
    EXPECT_EQ(drain(keys), std::vector<Key>{"a"});
    // Due at 10.5, 10.5 + 1/10.9, 10.5 + 2/10.9 (10.6835).
    typematic.deliverRepeats(10.69, keys);
    EXPECT_EQ(drain(keys).size(), 3u);
    typematic.release(1);
    typematic.deliverRepeats(20.0, keys);
    EXPECT_TRUE(keys.empty());
}

TEST(Typematic, OnlyTheLastKeyRepeatsAndOnlyItsReleaseStopsIt) {
    Typematic typematic;
    KeyQueue keys;
    typematic.press(1, "a", 0.0, keys);
    typematic.press(2, "b", 0.1, keys);
    typematic.release(1);
    typematic.deliverRepeats(0.61, keys);
    EXPECT_EQ(drain(keys), (std::vector<Key>{"a", "b", "b"}));
}

// A program busy for a long while, or a page that comes back after hours, gets a bufferful of
// repeats, not hours of them, and the rate goes on from then.
TEST(Typematic, ALongGapGivesAtMostABufferfulAndNoBurstAfter) {
    Typematic typematic;
    KeyQueue keys;
    typematic.press(1, "x", 0.0, keys);
    drain(keys);
    typematic.deliverRepeats(3600.0, keys);
    EXPECT_EQ(drain(keys).size(), KeyQueue::capacity);
    typematic.deliverRepeats(3600.05, keys);
    EXPECT_TRUE(keys.empty());
    typematic.deliverRepeats(3600.0 + Typematic::repeatPeriodSeconds, keys);
    EXPECT_EQ(drain(keys).size(), 1u);
}

// Keys already queued leave less room: the repeats fill the buffer and no more.
TEST(Typematic, RepeatsFillOnlyTheRoomLeftInTheBuffer) {
    Typematic typematic;
    KeyQueue keys;
    for (int i = 0; i < 10; ++i) keys.push("q");
    typematic.press(1, "x", 0.0, keys);
    typematic.deliverRepeats(60.0, keys);
    EXPECT_EQ(keys.size(), KeyQueue::capacity);
    EXPECT_FALSE(keys.push("y"));
}

}  // namespace
}  // namespace froze
