#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "machine/machine.h"
#include "support/fake_backend.h"

namespace froze {
namespace {

std::vector<float> draws(Machine& machine, int count) {
    std::vector<float> values;
    for (int i = 0; i < count; ++i) values.push_back(machine.randomUnit());
    return values;
}

TEST(RandomTest, TheSameSeedGivesTheSameNumbersWhateverCameBefore) {
    testing::FakeBackend backend;
    Machine machine(backend);
    machine.seedRandom(43200.51f);
    const std::vector<float> first = draws(machine, 20);
    draws(machine, 7);
    machine.seedRandom(43200.51f);
    EXPECT_EQ(draws(machine, 20), first);
    // Seeds a hundredth apart, as two clock readings are, start elsewhere.
    machine.seedRandom(43200.52f);
    EXPECT_NE(draws(machine, 20), first);
}

TEST(RandomTest, AWholePeriodStaysInTheUnitIntervalAndReachesBothEnds) {
    testing::FakeBackend backend;
    Machine machine(backend);
    machine.seedRandom(0.0f);
    // Each state gives its own number, so the numbers repeat only when the states do.
    const float start = machine.randomUnit();
    float lowest = start;
    float highest = start;
    int period = 1;
    for (float value = machine.randomUnit(); value != start; value = machine.randomUnit()) {
        ASSERT_LT(period, 1 << 24);
        ++period;
        lowest = std::min(lowest, value);
        highest = std::max(highest, value);
    }
    EXPECT_EQ(period, 1 << 24);
    EXPECT_EQ(lowest, 0.0f);
    EXPECT_LT(highest, 1.0f);
    EXPECT_EQ(highest, 1.0f - 1.0f / (1 << 24));
}

}  // namespace
}  // namespace froze
