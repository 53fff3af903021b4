// The share done and the time left of a study or sweep, at the edges the
// displays meet: nothing done yet, nothing to do, counts beyond the total,
// clocks that make no sense and sums that would overflow.
#include "studies/studyprogress.h"
#include "tests/support/namedcase.h"
#include "tests/support/nonfinite.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using testsupport::PrintTo;

using testsupport::kInf;
using testsupport::kNaN;
// The largest count a long long holds: multiplying it, or half of it, by 100 in integers would
// overflow.
constexpr long long kHuge = std::numeric_limits<long long>::max();

struct EstimateCase
{
    const char* name;
    long long done;
    long long total;
    double elapsed;
    double fraction;
    int percent;
    double secondsLeft; // NaN: no estimate
};

class ProgressEstimates : public ::testing::TestWithParam<EstimateCase>
{
};

TEST_P(ProgressEstimates, GiveTheShareAndTheTimeLeft)
{
    const EstimateCase& c = GetParam();
    const studyprogress::Estimate e = studyprogress::estimate({c.done, c.total}, c.elapsed);
    // The shares are compared exactly, so they must come from a single correctly rounded division,
    // as 10 / 100 gives the double 0.1.
    EXPECT_EQ(e.fraction, c.fraction);
    // The percentage is cut off, not rounded: 999999 of 1000000 shows 99, so 100 appears only when
    // everything is done.
    EXPECT_EQ(e.percent, c.percent);
    // NaN is unequal even to itself, so the marker for no estimate has to be found with isnan.
    if (std::isnan(c.secondsLeft)) {
        EXPECT_FALSE(e.secondsLeft.has_value()) << *e.secondsLeft;
    } else {
        ASSERT_TRUE(e.secondsLeft.has_value());
        EXPECT_DOUBLE_EQ(*e.secondsLeft, c.secondsLeft);
    }
}

// The time left is the elapsed time times the remaining share over the done share: 250 of 1000 in
// 10 s leaves 10 * 750 / 250 = 30 s. Counts outside 0 to the total are clamped. In
// OverflowingEstimate, 1e300 s times about 9.2e18 exceeds a double's range, so no time is given.
// In HugeCounts both counts round to powers of two, which makes the share exactly 0.5.
INSTANTIATE_TEST_SUITE_P(
    Counts, ProgressEstimates,
    ::testing::Values(EstimateCase{"Quarter", 250, 1000, 10.0, 0.25, 25, 30.0},
                      EstimateCase{"Half", 5, 10, 2.5, 0.5, 50, 2.5},
                      EstimateCase{"AllDone", 1000, 1000, 12.0, 1.0, 100, 0.0},
                      EstimateCase{"AlmostAll", 999999, 1000000, 1.0, 0.999999, 99, 1.0 / 999999},
                      EstimateCase{"NothingDone", 0, 1000, 3.0, 0.0, 0, kNaN},
                      EstimateCase{"NothingToDo", 0, 0, 3.0, 0.0, 0, kNaN},
                      EstimateCase{"NegativeTotal", 5, -10, 3.0, 0.0, 0, kNaN},
                      EstimateCase{"DoneBeyondTotal", 1500, 1000, 4.0, 1.0, 100, 0.0},
                      EstimateCase{"DoneNegative", -5, 1000, 4.0, 0.0, 0, kNaN},
                      EstimateCase{"ClockNaN", 10, 100, kNaN, 0.1, 10, kNaN},
                      EstimateCase{"ClockBackwards", 10, 100, -1.0, 0.1, 10, kNaN},
                      EstimateCase{"ClockInfinite", 10, 100, kInf, 0.1, 10, kNaN},
                      EstimateCase{"OverflowingEstimate", 1, kHuge, 1e300, 1.0 / double(kHuge), 0,
                                   kNaN},
                      EstimateCase{"HugeCounts", kHuge / 2, kHuge, 8.0, 0.5, 50, 8.0}),
    testsupport::CaseName());

struct SweepCase
{
    const char* name;
    // The braces in the table give the levels done, the number of levels, and the draws done and
    // planned in the current level.
    SweepProgress progress;
    long long perLevel;
    long long done;
    long long total;
};

class SweepDraws : public ::testing::TestWithParam<SweepCase>
{
};

TEST_P(SweepDraws, CountEveryLevelsDraws)
{
    const SweepCase& c = GetParam();
    // Finished levels count perLevel draws each, and the current level adds its own: 1 * 1000 +
    // 300 = 1300 of 21 * 1000.
    const studyprogress::Count count = studyprogress::sweepDraws(c.progress, c.perLevel);
    EXPECT_EQ(count.done, c.done);
    EXPECT_EQ(count.total, c.total);
}

// The sum is capped at the total. AllLevelsDone would otherwise count its last level twice, 3 *
// 1000 + 1000 = 4000 instead of 3000, and LevelCountBeyondTotal would give 57 of 30.
INSTANTIATE_TEST_SUITE_P(
    Levels, SweepDraws,
    ::testing::Values(SweepCase{"Start", {0, 21, {0, 0}}, 1000, 0, 21000},
                      SweepCase{"SecondLevel", {1, 21, {300, 1000}}, 1000, 1300, 21000},
                      // The last level's draws still show once all levels are done.
                      SweepCase{"AllLevelsDone", {3, 3, {1000, 1000}}, 1000, 3000, 3000},
                      SweepCase{
                          "LargestSweep", {100, 101, {99999, 100000}}, 100000, 10099999, 10100000},
                      SweepCase{"NoLevels", {0, 0, {0, 0}}, 1000, 0, 0},
                      SweepCase{"LevelCountBeyondTotal", {5, 3, {7, 10}}, 10, 30, 30}),
    testsupport::CaseName());

struct TextCase
{
    const char* name;
    double seconds; // NaN: no estimate
    const char* text;
};

class TimeLeftTexts : public ::testing::TestWithParam<TextCase>
{
};

TEST_P(TimeLeftTexts, ReadTheSameEverywhere)
{
    const TextCase& c = GetParam();
    // A fresh Estimate must hold no time left, because the NaN case passes it on unchanged.
    studyprogress::Estimate e;
    if (!std::isnan(c.seconds))
        e.secondsLeft = c.seconds;
    EXPECT_EQ(studyprogress::timeLeftText(e), c.text);
}

// Seconds are rounded up before they are split into units, so 59.5 becomes 60 and reads 1 min 00
// s, never 60 s. From an hour on the seconds are dropped: 7620.5 s is 2 h, 7 min and a little
// more, shown as 2 h 07 min. The cap at 99999 h keeps a time such as 1e300 s printable.
INSTANTIATE_TEST_SUITE_P(Seconds, TimeLeftTexts,
                         ::testing::Values(TextCase{"NoEstimate", kNaN, "estimating the time left"},
                                           TextCase{"Zero", 0.0, "about 0 s left"},
                                           TextCase{"RoundedUp", 41.2, "about 42 s left"},
                                           TextCase{"UpToAMinute", 59.5, "about 1 min 00 s left"},
                                           TextCase{"Minutes", 185.0, "about 3 min 05 s left"},
                                           TextCase{"Hours", 7620.5, "about 2 h 07 min left"},
                                           TextCase{"Capped", 1e300, "about 99999 h 00 min left"}),
                         testsupport::CaseName());

} // namespace
