// The comparison's curves against the window figures' own response formula
// (a direct sum in extended precision), and the floor that keeps them finite.
#include "benchcore/windowplot.h"
#include "fourier/fastfourier.h"
#include "fourier/windowfigures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// The size has to be set before the weights are asked for, since there is one weight per spectrum
// point. The weights are returned by value and outlive the local transform.
std::vector<long double> weightsOf(TFastFourierWgtWin window, int N)
{
    TFastFourier fft;
    fft.SetSpectrumSize(N);
    return fft.WindowWeights(window);
}

TEST(WindowPlot, ShapePeaksAtOne)
{
    for (TFastFourierWgtWin window : {TFastFourierWgtWin::fwHamming, TFastFourierWgtWin::fwGauss,
                                      TFastFourierWgtWin::fwRectangle}) {
        SCOPED_TRACE(int(window));
        const std::vector<double> shape = windowplot::shape(weightsOf(window, 256));
        ASSERT_EQ(shape.size(), 256U);
        // Compared exactly: the peak has to be 1.0 itself, not a value near it.
        EXPECT_EQ(*std::max_element(shape.begin(), shape.end()), 1.0);
    }
    // All-zero weights have no peak to scale by. The shape must then stay at zero rather than turn
    // into the NaN of 0 / 0.
    const std::vector<long double> zeros(16, 0.0L);
    EXPECT_EQ(windowplot::shape(zeros), std::vector<double>(16, 0.0));
}

TEST(WindowPlot, ResponseMatchesTheDirectSumBetweenTheLines)
{
    const int N = 64;
    for (TFastFourierWgtWin window :
         {TFastFourierWgtWin::fwHamming, TFastFourierWgtWin::fwBlkmHarris,
          TFastFourierWgtWin::fwTriangle}) {
        SCOPED_TRACE(int(window));
        const std::vector<long double> weights = weightsOf(window, N);
        const std::vector<double> curve = windowplot::responseDb(weights);
        // The extra point is there because both ends, -N/2 and N/2, belong to the curve.
        ASSERT_EQ(curve.size(), std::size_t(windowplot::kPointsPerLine * N + 1));
        EXPECT_EQ(windowplot::responseOffset(0, N), -N / 2.0);
        EXPECT_EQ(windowplot::responseOffset(curve.size() - 1, N), N / 2.0);
        for (std::size_t i = 0; i < curve.size(); i += 7) {
            const double offset = windowplot::responseOffset(i, N);
            const double direct = 20 * std::log10(fourier::windowResponse(weights, offset));
            SCOPED_TRACE(offset);
            ASSERT_TRUE(std::isfinite(curve[i]));
            // Near a zero the terms cancel and rounding decides the level, so a close match is
            // asked for only above -120 dB. A direct sum of exactly 0 gives minus infinity and
            // also takes the second branch.
            if (direct > -120)
                ASSERT_NEAR(curve[i], direct, 1e-6);
            else
                ASSERT_LT(curve[i], -100);
        }
        // The middle point is offset 0, the reference of the decibels, hence exactly 0.
        EXPECT_EQ(curve[curve.size() / 2], 0.0);
    }
}

TEST(WindowPlot, ZerosOfTheResponseSitOnTheFloor)
{
    const std::vector<double> curve =
        windowplot::responseDb(weightsOf(TFastFourierWgtWin::fwRectangle, 32));
    // The rectangle's response vanishes at every whole line but 0.
    const std::size_t centre = curve.size() / 2;
    const std::size_t oneLine = windowplot::kPointsPerLine;
    EXPECT_LT(curve[centre + oneLine], -150);
    EXPECT_GE(curve[centre + oneLine], windowplot::kFloorDb);
    EXPECT_EQ(*std::min_element(curve.begin(), curve.end()) >= windowplot::kFloorDb, true);
    // These weights add up to 0, so the response at offset 0 offers nothing to divide by. Every
    // level must then be the floor.
    const std::vector<long double> zeroSum{1.0L, -1.0L, 1.0L, -1.0L};
    for (double level : windowplot::responseDb(zeroSum))
        EXPECT_EQ(level, windowplot::kFloorDb);
}

} // namespace
