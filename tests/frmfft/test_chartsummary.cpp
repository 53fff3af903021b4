// The charts' summaries for assistive technology, from hand-made item lists.
#include "frmfft/chartsummary.h"
#include "tests/support/qstringprint.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// Feeds hand-made chart items to the peak search and to the two summary texts. The tests build
// their data with curve, which opens with a pen move to height 1000 and then sets the given values
// one apart in x from firstX, so with the default start an expected x is simply the value's place
// in the list, counted from 1.
std::vector<ChartItem> curve(std::vector<double> ys, double firstX = 1)
{
    std::vector<ChartItem> items{{0, 1000, clBlack, ChartItem::MoveTo}};
    for (double y : ys) {
        items.push_back({firstX, y, clBlack, ChartItem::LineTo});
        firstX += 1;
    }
    return items;
}

TEST(ChartSummary, PeaksAreLocalMaximaLargestFirst)
{
    // Maxima at x = 2 (5), 5 (9), 7 (7) and the right end 10 (6); the pen
    // move's 1000 is no data.
    const auto found = chartsummary::largestPeaks(curve({1, 5, 2, 3, 9, 4, 7, 7, 1, 6}));
    ASSERT_EQ(found.count, 3);
    EXPECT_EQ(found.peaks[0].x, 5);
    EXPECT_EQ(found.peaks[1].x, 7) << "a plateau counts once, at its first point";
    EXPECT_EQ(found.peaks[2].x, 10) << "an end counts against its one neighbour";
    EXPECT_EQ(found.peaks[2].y, 6);
}

TEST(ChartSummary, FewerPeaksThanThree)
{
    EXPECT_EQ(chartsummary::largestPeaks(curve({1, 2, 3})).count, 1);
    EXPECT_EQ(chartsummary::largestPeaks(curve({})).count, 0);
    EXPECT_EQ(chartsummary::spectrumSummary(curve({})), "No peaks.");
    // A flat curve is one plateau and so one peak, not three.
    EXPECT_EQ(chartsummary::largestPeaks(curve({2, 2, 2})).count, 1);
}

TEST(ChartSummary, NonFinitePointsTakeNoPart)
{
    const auto found = chartsummary::largestPeaks(curve({1, NAN, 4, INFINITY, 2}));
    ASSERT_EQ(found.count, 1);
    EXPECT_EQ(found.peaks[0].x, 3);
}

TEST(ChartSummary, SpectrumTextGivesFrequencyAndValue)
{
    // From 48.828125 on, the second and fourth values lie at 49.828125 and 51.828125, which the
    // text rounds to two places.
    EXPECT_EQ(chartsummary::spectrumSummary(curve({0, 9.984, 0, 2.5, 0}, 48.828125)),
              "Largest peaks: 49.83 Hz 9.984, 51.83 Hz 2.500.");
}

TEST(ChartSummary, SignalTextGivesMinimumMaximumAndRms)
{
    // The mean square is (9 + 16 + 9 + 16) / 4 = 12.5, and its root is 3.536.
    EXPECT_EQ(chartsummary::signalSummary(curve({3, -4, 3, -4})),
              "Minimum -4.000, maximum 3.000, RMS 3.536.");
    EXPECT_EQ(chartsummary::signalSummary(curve({})), "No samples.");
}

} // namespace
