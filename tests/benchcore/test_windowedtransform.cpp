// What the engine applies for each kind of window, and that a transform made
// through the unit is the cycle's own, bit for bit.
#include "benchcore/testsignal.h"
#include "benchcore/windowedtransform.h"
#include "exactmath/extendedtrig.h"
#include "tests/support/namedcase.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <stdexcept>
#include <vector>

namespace {

using testsupport::PrintTo;

constexpr std::size_t kN = 64;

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
    if (!c.userWeights) {
        EXPECT_TRUE(applied.userWeights.empty());
        return;
    }
    const std::vector<long double> weights = fourier::windowSpecWeights(spec, kN);
    ASSERT_EQ(applied.userWeights.size(), kN);
    for (std::size_t i = 0; i < kN; ++i)
        EXPECT_EQ(applied.userWeights[i], double(weights[i])) << i;
}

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
    EXPECT_THROW(windowedtransform::appliedWindow(fourier::WindowSpec{}, 1), std::invalid_argument);
    EXPECT_THROW(windowedtransform::appliedWindow(
                     {fourier::WindowFamily::Bench, TFastFourierWgtWin::fwUserDef, 0}, kN),
                 std::invalid_argument);
    TFastFourier fft;
    fft.SetSpectrumSize(int(kN));
    fft.SetWeightingWindow(TFastFourierWgtWin::fwHamming);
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
    for (std::size_t i = 0; i < kN; ++i)
        samples[i] = testsignal::sample(int(i) + 1, 7, 0, 0);
    for (const char* text : {"None", "Blackman", "tukey:0.5"}) {
        SCOPED_TRACE(text);
        const fourier::WindowSpec spec = fourier::parseWindowSpec(text);
        TFastFourier cycle;
        cycle.SetSpectrumSize(int(kN));
        const std::vector<long double> weights = fourier::windowSpecWeights(spec, kN);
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
        windowedtransform::transformSamples(fft, std::vector<double>(kN, 3.0));
        windowedtransform::applyWindow(fft, windowedtransform::appliedWindow(spec, kN));
        windowedtransform::transformSamples(fft, samples);
        const auto expected = cycle.PointData();
        const auto actual = fft.PointData();
        ASSERT_EQ(actual.size(), expected.size());
        for (std::size_t i = 0; i < actual.size(); ++i)
            ASSERT_EQ(actual[i], expected[i]) << "value " << i;
    }
}

// The engine's own path for spec: its window set on the engine (the
// formula windows by ordinal, so RunForward forms their weights itself), the
// samples written and RunForward.
std::vector<std::uint64_t> enginePointBits(const fourier::WindowSpec& spec,
                                           const std::vector<double>& samples)
{
    TFastFourier fft;
    fft.SetSpectrumSize(int(samples.size()));
    windowedtransform::applyWindow(fft, windowedtransform::appliedWindow(spec, samples.size()));
    windowedtransform::transformSamples(fft, samples);
    std::vector<std::uint64_t> bits;
    for (const double value : fft.PointData())
        bits.push_back(std::bit_cast<std::uint64_t>(value));
    return bits;
}

// The noisy test signal at n points, with both signs and a zero among them.
std::vector<double> noisySamples(std::size_t n)
{
    std::vector<double> samples(n);
    for (std::size_t i = 0; i < n; ++i)
        samples[i] = testsignal::sample(int(i) + 1, 37, std::int32_t((i * 7919) % 60), 60);
    samples[n / 3] = 0.0;
    return samples;
}

// A window's weights formed once give every point, and the sign of every
// zero, that RunForward gives when it forms them itself: at a small size and
// the bench's, for each of the engine's windows, no window and a designed
// one, one engine reused for all of them as a study reuses it.
TEST(WindowedTransform, PreparedWindowTransformsAsTheEngineDoes)
{
    for (const std::size_t n : {std::size_t(64), std::size_t(testsignal::kSamples)}) {
        const std::vector<double> samples = noisySamples(n);
        TFastFourier fft;
        fft.SetSpectrumSize(int(n));
        for (const char* text : {"Rectangle", "Triangle", "Cos2", "Gauss", "Hamming", "Blackman",
                                 "Blackman-Harris", "Blackman-Nuttall", "None", "hft95"}) {
            SCOPED_TRACE(std::string(text) + " at " + std::to_string(n));
            const fourier::WindowSpec spec = fourier::parseWindowSpec(text);
            const PreparedWindow prepared =
                windowedtransform::preparedWindow(windowedtransform::appliedWindow(spec, n), n);
            windowedtransform::transformPrepared(fft, prepared, samples);
            EXPECT_EQ(fft.WeightingWindow(), prepared.window.ordinal);
            const std::vector<std::uint64_t> expected = enginePointBits(spec, samples);
            const auto actual = fft.PointData();
            ASSERT_EQ(actual.size(), expected.size());
            for (std::size_t i = 0; i < actual.size(); ++i)
                ASSERT_EQ(std::bit_cast<std::uint64_t>(actual[i]), expected[i]) << "value " << i;
        }
    }
}

// The weighted samples a prepared transform hands over are the very values it
// transformed: transformed again unweighted they give its points bit for bit,
// under a user window (whose products the engine forms) too.
TEST(WindowedTransform, PreparedTransformHandsOverWhatItTransformed)
{
    constexpr std::size_t n = 256;
    const std::vector<double> samples = noisySamples(n);
    TFastFourier fft;
    fft.SetSpectrumSize(int(n));
    TFastFourier again;
    again.SetSpectrumSize(int(n));
    again.SetWeightingWindow(windowedtransform::kNoWeighting);
    for (const char* text : {"Rectangle", "Hamming", "Blackman-Nuttall", "None", "hft95"}) {
        SCOPED_TRACE(text);
        const fourier::WindowSpec spec = fourier::parseWindowSpec(text);
        const PreparedWindow prepared =
            windowedtransform::preparedWindow(windowedtransform::appliedWindow(spec, n), n);
        std::vector<double> weighted(3, 1.0);
        windowedtransform::transformPrepared(fft, prepared, samples, weighted);
        ASSERT_EQ(weighted.size(), n);
        windowedtransform::transformSamples(again, weighted);
        const auto expected = fft.PointData();
        const auto actual = again.PointData();
        for (std::size_t i = 0; i < actual.size(); ++i)
            ASSERT_EQ(std::bit_cast<std::uint64_t>(actual[i]),
                      std::bit_cast<std::uint64_t>(expected[i]))
                << "value " << i;
    }
}

// Only the windows the engine forms from a formula are worth preparing; the
// others keep the engine's own weighting, which costs no more.
TEST(WindowedTransform, OnlyFormulaWindowsArePrepared)
{
    constexpr std::size_t n = 256;
    for (int ordinal = 0; ordinal <= 8; ++ordinal) {
        SCOPED_TRACE(ordinal);
        const AppliedWindow window{TFastFourierWgtWin(ordinal), ordinal == 8
                                                                    ? std::vector<double>(n, 0.5)
                                                                    : std::vector<double>{}};
        const PreparedWindow prepared = windowedtransform::preparedWindow(window, n);
        EXPECT_EQ(prepared.window, window);
        const bool formula = ordinal >= 1 && ordinal <= 7;
        EXPECT_EQ(prepared.weights.size(), formula ? n : 0);
    }
}

// What weighting the zero imaginary parts away rests on: no formula window
// has a negative weight (which would turn them into -0) at any size the batch
// cosine serves or beyond it.
TEST(WindowedTransform, FormulaWindowsHaveNoNegativeWeight)
{
    for (std::size_t n = 2; n <= 2 * exactmath::kTrigVerifiedWindowSize; n *= 2) {
        for (int ordinal = 1; ordinal <= 7; ++ordinal) {
            const PreparedWindow prepared =
                windowedtransform::preparedWindow({TFastFourierWgtWin(ordinal), {}}, n);
            for (std::size_t i = 0; i < n; ++i)
                ASSERT_FALSE(std::signbit(prepared.weights[i]))
                    << "window " << ordinal << " at " << n << ", weight " << i;
        }
    }
}

TEST(WindowedTransform, PreparedWindowRefusesAnotherSize)
{
    const PreparedWindow hamming =
        windowedtransform::preparedWindow({TFastFourierWgtWin::fwHamming, {}}, 64);
    TFastFourier fft;
    fft.SetSpectrumSize(128);
    EXPECT_THROW(windowedtransform::transformPrepared(fft, hamming, std::vector<double>(128, 1.0)),
                 std::invalid_argument);
    fft.SetSpectrumSize(64);
    EXPECT_THROW(windowedtransform::transformPrepared(fft, hamming, std::vector<double>(32, 1.0)),
                 std::invalid_argument);
    EXPECT_THROW(windowedtransform::preparedWindow({TFastFourierWgtWin::fwHamming, {}}, 100),
                 EVornFourierError);
}

} // namespace
