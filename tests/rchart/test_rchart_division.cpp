// Tick values and label texts of chart scales.
#include "rchart/rchart.h"

#include "tests/support/namedcase.h"

#include <gtest/gtest.h>

#include <limits>
#include <ostream>
#include <string>

namespace {

using testsupport::PrintTo;

struct RangeCase
{
    const char* name;
    bool horizontal;
    double low, high;
    bool log;
    QStringList labels;
};

// The charts of the window: 441 x 240 pixels with margins 60, 20, 20, 40, so
// the X axis spans 360 pixels (columns 60..420) and the Y axis 179 (rows
// 199..20). Labelled ticks are at least 50 pixels apart along X and 30 along
// Y, in the finest 1-2-5 step (or step of decades) that allows.
class WindowRanges : public testing::TestWithParam<RangeCase>
{
};

TEST_P(WindowRanges, LabelEveryTick)
{
    const RangeCase& c = GetParam();
    TRChart chart;
    chart.resize(441, 240);
    TRScale& scale = c.horizontal ? chart.Scale1X() : chart.Scale1Y();
    scale.SetRangeHigh(c.high);
    scale.SetRangeLow(c.low);
    scale.SetLogarithmic(c.log);
    ASSERT_EQ(scale.Logarithmic(), c.log);
    EXPECT_EQ(scale.TickLabels(), c.labels);
    EXPECT_EQ(scale.division().majorTicks().size(), c.labels.size());
}

INSTANTIATE_TEST_SUITE_P(
    Table, WindowRanges,
    testing::Values(
        // 0.72 px per unit: 50 would be 36 px apart, 100 is 72.
        RangeCase{"X0to500", true, 0, 500, false, {"0", "100", "200", "300", "400", "500"}},
        // 1.8 px per unit: 20 gives 36 px, 50 gives 90.
        RangeCase{"X0to200", true, 0, 200, false, {"0", "50", "100", "150", "200"}},
        // 2.2375 px per unit: 10 gives 22 px, 20 gives 45.
        RangeCase{"Yminus40to40", false, -40, 40, false, {"-40", "-20", "0", "20", "40"}},
        // 17.9 px per unit: 1 gives 18 px, 2 gives 36.
        RangeCase{"Y0to10", false, 0, 10, false, {"0", "2", "4", "6", "8", "10"}},
        RangeCase{"Y0to50000",
                  false,
                  0,
                  50000,
                  false,
                  {"0", "10000", "20000", "30000", "40000", "50000"}},
        // 44.75 px per unit: 0.5 gives 22 px, 1 gives 45.
        RangeCase{"Yminus2to2", false, -2, 2, false, {"-2", "-1", "0", "1", "2"}},
        // 8.95 px per unit: 2 gives 18 px, 5 gives 45.
        RangeCase{"Yminus10to10", false, -10, 10, false, {"-10", "-5", "0", "5", "10"}},
        RangeCase{
            "Yminus2000to2000", false, -2000, 2000, false, {"-2000", "-1000", "0", "1000", "2000"}},
        // Five decades, 35.8 px each.
        RangeCase{"LogY0_0001to10",
                  false,
                  0.0001,
                  10,
                  true,
                  {"0.0001", "0.001", "0.01", "0.1", "1", "10"}},
        // 10.7 decades, 16.7 px each: every second decade.
        RangeCase{"LogY0_000001to50000",
                  false,
                  0.000001,
                  50000,
                  true,
                  {"0.000001", "0.0001", "0.01", "1", "100", "10000"}}),
    testsupport::CaseName());

ScaleDivision::Params params(double low, double high, bool log = false)
{
    ScaleDivision::Params p;
    p.low = low;
    p.high = high;
    p.logarithmic = log;
    return p;
}

struct DivisionCase
{
    const char* name;
    ScaleDivision::Params params;
    QStringList labels;
};

class Division : public testing::TestWithParam<DivisionCase>
{
};

TEST_P(Division, GivesTheLabels)
{
    const DivisionCase& c = GetParam();
    const ScaleDivision d = ScaleDivision::compute(c.params);
    EXPECT_EQ(d.labels(), c.labels);
}

ScaleDivision::Params withDecPlaces(ScaleDivision::Params p, int decPlaces)
{
    p.decPlaces = decPlaces;
    return p;
}

ScaleDivision::Params withPixels(ScaleDivision::Params p, double lengthPx, double gapPx)
{
    p.lengthPx = lengthPx;
    p.minGapPx = gapPx;
    return p;
}

ScaleDivision::Params withMinTicks(ScaleDivision::Params p, int minTicks)
{
    p.minTicks = minTicks;
    return p;
}

// Without a pixel length only MinTicks (3 unless given) decides: the coarsest
// step giving that many ticks.
INSTANTIATE_TEST_SUITE_P(
    Table, Division,
    testing::Values(
        DivisionCase{"CoarsestStepWithThreeTicks", params(0, 10), {"0", "5", "10"}},
        DivisionCase{"HalfStepsDropZeros", params(0, 1), {"0", "0.5", "1"}},
        DivisionCase{"HalfStepsKeepZeros", withDecPlaces(params(0, 1), -1), {"0.0", "0.5", "1.0"}},
        DivisionCase{"FixedDecimals", withDecPlaces(params(0, 1), 3), {"0.000", "0.500", "1.000"}},
        DivisionCase{
            "MoreTicksWanted", withMinTicks(params(0, 10), 6), {"0", "2", "4", "6", "8", "10"}},
        DivisionCase{"UnalignedEnds", params(0.3, 9.7), {"2", "4", "6", "8"}},
        DivisionCase{
            "SmallStepDecimals", params(0.01, 0.05), {"0.01", "0.02", "0.03", "0.04", "0.05"}},
        DivisionCase{
            "NegativeSmallValues", params(-0.3, 0.1), {"-0.3", "-0.2", "-0.1", "0", "0.1"}},
        // 20 px for a 30 px gap would allow a single tick: MinTicks wins.
        DivisionCase{"MinTicksBeatsPixelGap", withPixels(params(0, 10), 20, 30), {"0", "5", "10"}},
        // Four decades: every second one already gives three ticks.
        DivisionCase{"LogDecades", params(0.01, 100, true), {"0.01", "1", "100"}},
        DivisionCase{"LogEveryDecade",
                     withMinTicks(params(0.01, 100, true), 5),
                     {"0.01", "0.1", "1", "10", "100"}},
        // Less than a decade: linear ticks serve instead.
        DivisionCase{"LogWithinOneDecade", params(2, 5, true), {"2", "3", "4", "5"}}),
    testsupport::CaseName());

TEST(Division, TicksAscendWithinTheRange)
{
    for (const auto& p : {params(-40, 40), params(0.3, 9.7), params(0.000001, 50000, true),
                          withPixels(params(-2000, 2000), 179, 30)}) {
        const ScaleDivision d = ScaleDivision::compute(p);
        ASSERT_FALSE(d.majorTicks().isEmpty());
        for (qsizetype i = 0; i < d.majorTicks().size(); ++i) {
            EXPECT_GE(d.majorTicks()[i], p.low);
            EXPECT_LE(d.majorTicks()[i], p.high);
            if (i > 0) {
                EXPECT_GT(d.majorTicks()[i], d.majorTicks()[i - 1]);
            }
        }
    }
}

TEST(Division, ShortTicksFallBetweenMajorTicks)
{
    ScaleDivision::Params p = params(0, 10);
    p.minorTicks = true;
    const ScaleDivision d = ScaleDivision::compute(p);
    EXPECT_EQ(d.majorTicks(), QList<double>({0, 5, 10}));
    EXPECT_EQ(d.minorTicks(), QList<double>({1, 2, 3, 4, 6, 7, 8, 9}));
}

TEST(Division, LogShortTicksAtEachMultipleOfADecade)
{
    ScaleDivision::Params p = params(1, 100, true);
    p.minorTicks = true;
    const ScaleDivision d = ScaleDivision::compute(p);
    EXPECT_EQ(d.majorTicks(), QList<double>({1, 10, 100}));
    EXPECT_EQ(d.minorTicks(),
              QList<double>({2, 3, 4, 5, 6, 7, 8, 9, 20, 30, 40, 50, 60, 70, 80, 90}));
}

TEST(Division, NoFiguresMeansTicksWithoutLabels)
{
    ScaleDivision::Params p = params(0, 10);
    p.labels = false;
    const ScaleDivision d = ScaleDivision::compute(p);
    EXPECT_EQ(d.majorTicks().size(), 3);
    EXPECT_TRUE(d.labels().isEmpty());
}

TEST(Division, ImpossibleRangesGiveNoTicks)
{
    constexpr double inf = std::numeric_limits<double>::infinity();
    for (const auto& p : {params(5, 5), params(10, 0), params(0, 10, true), params(-1, 10, true),
                          params(0, inf), params(-1e308, 1e308)}) {
        const ScaleDivision d = ScaleDivision::compute(p);
        EXPECT_TRUE(d.majorTicks().isEmpty());
        EXPECT_TRUE(d.labels().isEmpty());
    }
}

TEST(Division, ExtremeButValidRangesStayBounded)
{
    for (const auto& p : {params(0, 1e300), params(1, 1 + 1e-10), params(1e-300, 1e300, true),
                          withMinTicks(params(1e15, 1e15 + 4), 50),
                          withPixels(params(1e-300, 1e300, true), 1e-9, 30),
                          withPixels(params(0, 1), 1e-300, 50)}) {
        const ScaleDivision d = ScaleDivision::compute(p);
        EXPECT_LE(d.majorTicks().size(), 1000);
        EXPECT_EQ(d.labels().size(), d.majorTicks().size());
    }
}

} // namespace
