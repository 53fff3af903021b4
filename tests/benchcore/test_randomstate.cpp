/*
 * Checks RandomBelow against an independent calculation of its generator: a call advances the
 * global RandomState by one step and answers from the new state and the range. The fixture saves
 * and restores that state around each test, and each test sets its own start value first.
 */
#include "benchcore/randomstate.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

// The state after one step, formed with 64-bit arithmetic and an explicit
// reduction rather than the wrap-around of 32-bit unsigned multiplication.
std::uint32_t nextState(std::uint32_t s)
{
    // The multiplier is below 2^28, so the product stays below 2^60 and cannot overflow before the
    // reduction.
    return std::uint32_t((std::uint64_t(s) * 0x08088405ull + 1ull) % (1ull << 32));
}

class RandomBelowTest : public ::testing::Test
{
protected:
    void SetUp() override { m_saved = RandomState; }
    void TearDown() override { RandomState = m_saved; }

private:
    std::uint32_t m_saved = 0;
};

TEST_F(RandomBelowTest, AnswersTheUpperHalfOfTheProductWithTheNewState)
{
    RandomState = RandomStartValue;
    std::uint32_t s = RandomStartValue;
    for (std::int32_t range : {100, 7, 1, 0, 100, 2, 99, 100000, 0x7FFFFFFF}) {
        s = nextState(s);
        // A 32-bit state times a 31-bit range fits a 64-bit significand, so nothing is rounded
        // before the cast truncates.
        const long double exact = (long double)s * (long double)range / 4294967296.0L;
        EXPECT_EQ(RandomBelow(range), std::int32_t(exact)) << "range " << range;
        EXPECT_EQ(RandomState, s);
    }
}

TEST_F(RandomBelowTest, RangesZeroAndOneAlwaysGiveZeroButStillAdvance)
{
    RandomState = 12345u;
    for (int k = 0; k < 1000; ++k) {
        const std::uint32_t before = RandomState;
        EXPECT_EQ(RandomBelow(k % 2), 0);
        EXPECT_EQ(RandomState, nextState(before));
    }
}

TEST_F(RandomBelowTest, RangeHundredCoversZeroToNinetyNineEvenly)
{
    RandomState = RandomStartValue;
    std::vector<int> counts(100, 0);
    for (int k = 0; k < 100000; ++k) {
        const std::int32_t r = RandomBelow(100);
        ASSERT_GE(r, 0);
        ASSERT_LT(r, 100);
        ++counts[r];
    }
    for (int v = 0; v < 100; ++v) {
        // 1000 hits are expected per value; the limits allow 15 percent either way.
        EXPECT_GT(counts[v], 850) << v;
        EXPECT_LT(counts[v], 1150) << v;
    }
}

TEST_F(RandomBelowTest, NegativeRangeIsTakenAsUnsigned)
{
    RandomState = 0xDEADBEEFu;
    const std::uint32_t s = nextState(0xDEADBEEFu);
    // -1 becomes 2^32 - 1, so a nonzero state s gives s - 1.
    const std::uint64_t expected = (std::uint64_t(s) * 0xFFFFFFFFull) >> 32;
    EXPECT_EQ(RandomBelow(-1), std::int32_t(std::uint32_t(expected)));
}

} // namespace
