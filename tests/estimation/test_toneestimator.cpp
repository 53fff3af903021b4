// The single-tone estimator on the bench's own test signal and on lone tones
// placed by formula, without widgets.
#include "benchcore/testsignal.h"
#include "estimation/measurement.h"
#include "estimation/ratiotables.h"
#include "estimation/toneestimator.h"
#include "fourier/windowfigures.h"
#include "fourier/windownames.h"
#include "fourier/windowspec.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

constexpr int kToneSize = 2048;

// Goals with no noise: a component at least minimumGap lines from every other
// one is found within lineTolerance and amplitudeTolerance (relative).
struct Goal
{
    TFastFourierWgtWin window;
    double minimumGap;
    double lineTolerance;
    double amplitudeTolerance;
};

void PrintTo(const Goal& goal, std::ostream* os)
{
    *os << fourier::windowName(goal.window);
}

// Lines between component c and the nearest other present component.
double gapToOthers(const std::array<testsignal::Component, 3>& components, std::size_t c)
{
    double gap = std::numeric_limits<double>::infinity();
    for (std::size_t o = 0; o < components.size(); ++o)
        if (o != c && components[o].present())
            gap = std::min(gap,
                           std::abs(components[o].line(kToneSize) - components[c].line(kToneSize)));
    return gap;
}

void loadTestSignal(TFastFourier& fft, int m)
{
    fft.ClearImaginaryParts();
    for (int i = 1; i <= kToneSize; ++i)
        fft.SetSampleReal(i, testsignal::sample(i, m, 0, 0));
}

class EstimatorGoal : public ::testing::TestWithParam<Goal>
{
};

TEST_P(EstimatorGoal, EveryHarmonicWithoutNoiseIsWithinTheGoal)
{
    const Goal goal = GetParam();
    TFastFourier fft;
    fft.SetSpectrumSize(kToneSize);
    fft.SetWeightingWindow(goal.window);
    const ToneEstimator estimator(fft.WindowWeights(goal.window));
    int measured = 0;
    for (int m = 1; m <= testsignal::kMaxRange; ++m) {
        loadTestSignal(fft, m);
        fft.RunForward();
        const auto components = testsignal::components(m);
        for (std::size_t c = 0; c < components.size(); ++c) {
            if (gapToOthers(components, c) < goal.minimumGap)
                continue;
            const double line = components[c].line(kToneSize);
            const auto estimate = estimator.estimate(fft, line);
            ASSERT_TRUE(estimate.valid) << "m = " << m << ", component " << c;
            EXPECT_NEAR(estimate.line, line, goal.lineTolerance)
                << "m = " << m << ", component " << c;
            EXPECT_NEAR(estimate.amplitude / components[c].amplitude, 1.0, goal.amplitudeTolerance)
                << "m = " << m << ", component " << c;
            ++measured;
        }
    }
    EXPECT_GT(measured, 250);
}

INSTANTIATE_TEST_SUITE_P(Windows, EstimatorGoal,
                         ::testing::Values(Goal{TFastFourierWgtWin::fwRectangle, 10, 0.1, 0.03},
                                           Goal{TFastFourierWgtWin::fwTriangle, 6, 0.05, 0.01},
                                           Goal{TFastFourierWgtWin::fwCos2, 6, 0.05, 0.01},
                                           Goal{TFastFourierWgtWin::fwGauss, 6, 0.05, 0.01},
                                           Goal{TFastFourierWgtWin::fwHamming, 6, 0.05, 0.01},
                                           Goal{TFastFourierWgtWin::fwBlackman, 6, 0.05, 0.01},
                                           Goal{TFastFourierWgtWin::fwBlkmHarris, 6, 0.05, 0.01},
                                           Goal{TFastFourierWgtWin::fwBlkmNuttall, 6, 0.05, 0.01}),
                         [](const auto& row) {
                             std::string name(fourier::windowName(row.param.window));
                             std::erase(name, '-');
                             return name;
                         });

// What the estimator promises for a tone alone in the spectrum: the line to
// within the response table's interpolation error (see toneestimator.h).
constexpr double kPromisedLine = 1e-5;

// A lone cosine also leaks its mirror image, 600 lines away at line 300, into
// the three lines the estimate reads; windows whose far side lobes fall
// slowly (the rectangle, Hamming, Gauss, Blackman) move off-line estimates
// by that much more. A tone on a line meets the promise with every window.
struct EstimatedLoneTone
{
    TFastFourierWgtWin window;
    double mirrorAllowance;
};

void PrintTo(const EstimatedLoneTone& tone, std::ostream* os)
{
    *os << fourier::windowName(tone.window);
}

class LoneToneEstimate : public ::testing::TestWithParam<EstimatedLoneTone>
{
};

// A lone cosine placed by formula at a fractional line, amplitude 3: the
// estimate recovers both, on either side of a line.
TEST_P(LoneToneEstimate, FindsTheToneBetweenLinesAsPromised)
{
    const EstimatedLoneTone tone = GetParam();
    TFastFourier fft;
    fft.SetSpectrumSize(kToneSize);
    fft.SetWeightingWindow(tone.window);
    const ToneEstimator estimator(fft.WindowWeights(tone.window));
    for (double line : {300.0, 300.25, 300.5, 300.8, 301.37}) {
        for (int i = 1; i <= kToneSize; ++i)
            fft.SetSampleReal(i, 3 * std::cos(2 * std::numbers::pi * line * (i - 1) / kToneSize));
        fft.ClearImaginaryParts();
        fft.RunForward();
        const auto estimate = estimator.estimate(fft, line);
        ASSERT_TRUE(estimate.valid);
        const bool onLine = line == std::floor(line);
        EXPECT_NEAR(estimate.line, line, kPromisedLine + (onLine ? 0 : tone.mirrorAllowance))
            << "line " << line;
        EXPECT_NEAR(estimate.amplitude, 3.0, 3e-3) << "line " << line;
    }
}

INSTANTIATE_TEST_SUITE_P(Windows, LoneToneEstimate,
                         ::testing::Values(EstimatedLoneTone{TFastFourierWgtWin::fwRectangle, 4e-4},
                                           EstimatedLoneTone{TFastFourierWgtWin::fwTriangle, 0},
                                           EstimatedLoneTone{TFastFourierWgtWin::fwCos2, 0},
                                           EstimatedLoneTone{TFastFourierWgtWin::fwGauss, 4e-5},
                                           EstimatedLoneTone{TFastFourierWgtWin::fwHamming, 1.5e-4},
                                           EstimatedLoneTone{TFastFourierWgtWin::fwBlackman, 3e-5},
                                           EstimatedLoneTone{TFastFourierWgtWin::fwBlkmHarris, 0},
                                           EstimatedLoneTone{TFastFourierWgtWin::fwBlkmNuttall, 0}),
                         [](const auto& row) {
                             std::string name(fourier::windowName(row.param.window));
                             std::erase(name, '-');
                             return name;
                         });

TEST(ToneEstimator, NothingToMeasureGivesNoEstimate)
{
    TFastFourier fft;
    fft.SetSpectrumSize(64);
    const ToneEstimator estimator(fft.WindowWeights(TFastFourierWgtWin::fwCos2));
    fft.RunForward();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (double line : {10.0, -3.0, 40.0, nan, std::numeric_limits<double>::infinity()})
        EXPECT_FALSE(estimator.estimate(fft, line).valid) << line;
}

// The tables made when the program was built hold, bit for bit, what the
// estimator would work out at run time, for the weights as the main window's
// engine and the study's window specs form them.
TEST(RatioTables, BuiltTablesHoldTheResponsesWorkedOutNow)
{
    TFastFourier fft;
    fft.SetSpectrumSize(testsignal::kSamples);
    const auto specs = fourier::benchWindowSpecs();
    for (int w = 0; w < int(specs.size()); ++w) {
        const auto window = static_cast<TFastFourierWgtWin>(w);
        SCOPED_TRACE(fourier::windowName(window));
        const auto weights = fft.WindowWeights(window);
        EXPECT_EQ(weights, fourier::windowSpecWeights(specs[std::size_t(w)], weights.size()));
        const ratiotables::Entries* built = ratiotables::find(weights);
        ASSERT_NE(built, nullptr);
        const fourier::WindowResponse response(weights);
        for (int j = 0; j <= ratiotables::kEntriesPerLine; ++j) {
            const double now = response(double(j) / ratiotables::kEntriesPerLine);
            EXPECT_EQ(std::bit_cast<std::uint64_t>((*built)[std::size_t(j)]),
                      std::bit_cast<std::uint64_t>(now))
                << "entry " << j;
        }
    }
}

// Weights that are not exactly one of the built tables' are worked out as
// before: another size, another window, a bench window off in its last bit.
TEST(RatioTables, OtherWeightsFindNoTable)
{
    TFastFourier fft;
    fft.SetSpectrumSize(2 * testsignal::kSamples);
    EXPECT_EQ(ratiotables::find(fft.WindowWeights(TFastFourierWgtWin::fwHamming)), nullptr);
    EXPECT_EQ(ratiotables::find(fourier::windowSpecWeights(fourier::parseWindowSpec("kaiser:8.6"),
                                                           testsignal::kSamples)),
              nullptr);
    fft.SetSpectrumSize(testsignal::kSamples);
    auto nudged = fft.WindowWeights(TFastFourierWgtWin::fwHamming);
    ASSERT_NE(ratiotables::find(nudged), nullptr);
    nudged[700] = std::nextafter(nudged[700], 2.0L);
    EXPECT_EQ(ratiotables::find(nudged), nullptr);
    EXPECT_EQ(ratiotables::find(std::span<const long double>{}), nullptr);
}

TEST(ToneEstimator, RefusesWeightsWithoutAMainLobe)
{
    const std::vector<long double> zeros(16, 0.0L);
    EXPECT_THROW(ToneEstimator{zeros}, std::invalid_argument);
}

// A user window of zeros has no figures: the panel's rows say so instead of
// dividing by a zero gain, and nothing raises a fault flag.
TEST(Measurement, UserWindowOfZerosLeavesEveryComponentUnmeasured)
{
    TFastFourier fft;
    fft.SetSpectrumSize(kToneSize);
    std::fill(fft.UserWindow().begin(), fft.UserWindow().end(), 0.0);
    fft.SetWeightingWindow(TFastFourierWgtWin::fwUserDef);
    loadTestSignal(fft, 20);
    fft.RunForward();
    Measurement measurement;
    measurement.update(fft, 20, int(TFastFourierWgtWin::fwUserDef));
    EXPECT_EQ(measurement.windowName(), "User-defined");
    EXPECT_FALSE(measurement.figures().has_value());
    for (const ComponentRow& row : measurement.rows())
        EXPECT_EQ(row.state, ComponentRow::State::Unmeasured);

    // New weights under the same window and N are noticed.
    std::fill(fft.UserWindow().begin(), fft.UserWindow().end(), 1.0);
    loadTestSignal(fft, 20);
    fft.RunForward();
    measurement.update(fft, 20, int(TFastFourierWgtWin::fwUserDef));
    ASSERT_TRUE(measurement.figures().has_value());
    EXPECT_DOUBLE_EQ(measurement.figures()->coherentGain, 1.0);
    for (const ComponentRow& row : measurement.rows())
        EXPECT_EQ(row.state, ComponentRow::State::Estimated);
}

} // namespace
