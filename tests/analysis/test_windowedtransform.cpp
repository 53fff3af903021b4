// What the engine applies for each kind of window, and that a transform made
// through the unit is the cycle's own, bit for bit.
#include "analysis/testsignal.h"
#include "analysis/windowedtransform.h"
#include "tests/support/namedcase.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

namespace {

using testsupport::PrintTo;

// Samples per transform, shared by the tests so that weights, samples and engine agree in length.
constexpr std::size_t kN = 64;

// One window text and what appliedWindow() must make of it. userWeights tells whether a weight
// vector is expected beside the ordinal, or an empty one.
struct AppliedCase
{
    const char* name;
    const char* window;
    TFastFourierWgtWin ordinal;
    bool userWeights;
};

class AppliedWindows : public ::testing::TestWithParam<AppliedCase>
{
};

TEST_P(AppliedWindows, AreTheOrdinalAndWeightsTheEngineTakes)
{
    const AppliedCase& c = GetParam();
    const fourier::WindowSpec spec = fourier::parseWindowSpec(c.window);
    const AppliedWindow applied = windowedtransform::appliedWindow(spec, kN);
    EXPECT_EQ(applied.ordinal, c.ordinal);
    // For these windows the ordinal alone selects the weighting, so any vector handed over would
    // be a mistake.
    if (!c.userWeights) {
        EXPECT_TRUE(applied.userWeights.empty());
        return;
    }
    const std::vector<long double> weights = fourier::windowSpecWeights(spec, kN);
    // Stops the test on a wrong length, as the loop below indexes up to kN - 1.
    ASSERT_EQ(applied.userWeights.size(), kN);
    for (std::size_t i = 0; i < kN; ++i)
        EXPECT_EQ(applied.userWeights[i], double(weights[i])) << i;
}

// "None" is expected as ordinal 255, cast because it is given as a number and not by an
// enumerator's name. The windows with a parameter, and hft95, all share fwUserDef and are told
// apart only by their weights.
INSTANTIATE_TEST_SUITE_P(
    Kinds, AppliedWindows,
    ::testing::Values(AppliedCase{"None", "None", static_cast<TFastFourierWgtWin>(255), false},
                      AppliedCase{"Hamming", "Hamming", TFastFourierWgtWin::fwHamming, false},
                      AppliedCase{"Rectangle", "Rectangle", TFastFourierWgtWin::fwRectangle, false},
                      AppliedCase{"Kaiser", "kaiser:8.6", TFastFourierWgtWin::fwUserDef, true},
                      AppliedCase{"Chebyshev", "chebyshev:100", TFastFourierWgtWin::fwUserDef,
                                  true},
                      AppliedCase{"Hft95", "hft95", TFastFourierWgtWin::fwUserDef, true}),
    testsupport::CaseName());

TEST(WindowedTransform, RefusesWhatTheEngineCannotApply)
{
    // Two refusals: a size of 1, and a bench window whose ordinal is fwUserDef, which names no
    // weights of its own.
    EXPECT_THROW(windowedtransform::appliedWindow(fourier::WindowSpec{}, 1), std::invalid_argument);
    EXPECT_THROW(windowedtransform::appliedWindow(
                     {fourier::WindowFamily::Bench, TFastFourierWgtWin::fwUserDef, 0}, kN),
                 std::invalid_argument);
    // The engine gets a known window first, so that the checks after the throw can tell whether
    // the refused call changed anything.
    TFastFourier fft;
    fft.SetSpectrumSize(int(kN));
    fft.SetWeightingWindow(TFastFourierWgtWin::fwHamming);
    // One weight short, 63 for 64 samples. The value 0.5 differs from the 1.0 expected in the
    // engine's user window below, so even a partial copy made before the throw would show.
    const AppliedWindow tooShort{TFastFourierWgtWin::fwUserDef, std::vector<double>(kN - 1, 0.5)};
    EXPECT_THROW(windowedtransform::applyWindow(fft, tooShort), std::invalid_argument);
    EXPECT_EQ(fft.WeightingWindow(), TFastFourierWgtWin::fwHamming);
    EXPECT_EQ(fft.UserWindow()[0], 1.0);
}

// The cycle: samples set on an engine whose imaginary parts hold leftovers
// of another transform, weighted and transformed.
TEST(WindowedTransform, TransformIsTheCyclesBitForBit)
{
    std::vector<double> samples(kN);
    // testsignal::sample() is called with 1 for the first sample, the same counting
    // SetSampleReal() gets below: i = 0 goes to 1 and i = 63 to 64.
    for (std::size_t i = 0; i < kN; ++i)
        samples[i] = testsignal::sample(int(i) + 1, 7, 0, 0);
    // One text for each branch below: no window, a bench window and one applied through user
    // weights.
    for (const char* text : {"None", "Blackman", "tukey:0.5"}) {
        SCOPED_TRACE(text);
        const fourier::WindowSpec spec = fourier::parseWindowSpec(text);
        TFastFourier cycle;
        cycle.SetSpectrumSize(int(kN));
        const std::vector<long double> weights = fourier::windowSpecWeights(spec, kN);
        // Sets the window by hand instead of through appliedWindow(), so the expected values do
        // not rest on the code under test.
        if (spec.family == fourier::WindowFamily::Bench) {
            cycle.SetWeightingWindow(spec.bench);
        } else if (spec.family == fourier::WindowFamily::None) {
            cycle.SetWeightingWindow(static_cast<TFastFourierWgtWin>(255));
        } else {
            for (std::size_t i = 0; i < kN; ++i)
                cycle.UserWindow()[i] = double(weights[i]);
            cycle.SetWeightingWindow(TFastFourierWgtWin::fwUserDef);
        }
        for (std::size_t i = 0; i < kN; ++i)
            cycle.SetSampleReal(int(i) + 1, samples[i]);
        cycle.RunForward();

        TFastFourier fft;
        fft.SetSpectrumSize(int(kN));
        // A first transform of constant 3.0 fills the engine with its results. Anything
        // transformSamples() failed to reset would then carry into the second transform and differ
        // from the cycle, whose engine is new for each window.
        windowedtransform::transformSamples(fft, std::vector<double>(kN, 3.0));
        windowedtransform::applyWindow(fft, windowedtransform::appliedWindow(spec, kN));
        windowedtransform::transformSamples(fft, samples);
        const auto expected = cycle.PointData();
        const auto actual = fft.PointData();
        // Checked before the loop, which reads both arrays by the same index.
        ASSERT_EQ(actual.size(), expected.size());
        // Compares exactly, with no tolerance, and stops at the first value that differs so that
        // one fault does not print a line for every value.
        for (std::size_t i = 0; i < actual.size(); ++i)
            ASSERT_EQ(actual[i], expected[i]) << "value " << i;
    }
}

} // namespace
