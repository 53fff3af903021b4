// The comparison's estimates against a measurement made the cycle's way on a
// separate engine: for every bench window and a user-defined one they must
// agree bit for bit, in every state the panel can show; and the same for a
// list of known tones.
#include "benchcore/testsignal.h"
#include "estimation/estimateerror.h"
#include "estimation/signalcomparison.h"
#include "tests/support/namedcase.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

namespace {

using testsupport::PrintTo;

// Feeds the same samples to a SignalComparison and to a reference measurement on a separate
// engine, then compares states and errors window by window. The helpers build repeatable signals,
// the list of windows and the reference; the tests then change the windows, the transform size or
// the kind of signal. Results are addressed by a window's place in the list, so the order in
// allWindows() matters to several checks. A comparison gets its windows first and its samples
// second, since setting the windows alone measures nothing new.
constexpr int kComparedSize = 2048;

std::uint32_t drawState = 1;
// A linear congruential step followed by scaling: the product of the 32-bit state and range,
// shifted down by 32 bits, lies in 0 to range - 1. From state 1 the next state is 134775814, and
// with range 100 the result is 3. The range must not be negative, because it is converted to
// unsigned.
std::int32_t draw(std::int32_t range)
{
    // The unsigned arithmetic wraps modulo 2^32 by definition; a signed state would overflow,
    // which is undefined.
    drawState = drawState * 134775813u + 1u;
    return std::int32_t((std::uint64_t(drawState) * std::uint32_t(range)) >> 32);
}

std::vector<double> signalSamples(int m, int n)
{
    // Starting again from a fixed state makes the noise the same on each call with equal
    // arguments, whatever ran before.
    drawState = 12345;
    std::vector<double> samples(kComparedSize);
    testsignal::fillSamples(1, m, n, draw, samples);
    return samples;
}

// A window no bench ordinal gives: a raised cosine with an offset.
std::vector<double> userWeights()
{
    // The weights rise from 0.2 at i = 0 to 1.0 at i = 1024. There are kComparedSize of them, so
    // they fit a transform of that size and no other.
    std::vector<double> w(kComparedSize);
    for (int i = 0; i < kComparedSize; ++i)
        w[std::size_t(i)] = 0.6 - 0.4 * std::cos(2 * std::numbers::pi * i / kComparedSize);
    return w;
}

// The first eight entries stand at their own ordinals, and the user-defined window comes last, at
// index 8. Tests rely on this when they use index 4 for Hamming.
std::vector<AppliedWindow> allWindows()
{
    std::vector<AppliedWindow> windows;
    for (int w = 0; w < 8; ++w)
        windows.push_back({TFastFourierWgtWin(w), {}});
    windows.push_back({TFastFourierWgtWin::fwUserDef, userWeights()});
    return windows;
}

// The main window's cycle, on an engine of its own.
Measurement measuredTheCyclesWay(const std::vector<double>& samples, int m,
                                 const AppliedWindow& window)
{
    TFastFourier fft;
    fft.SetSpectrumSize(kComparedSize);
    // The signal is real, so the imaginary inputs have to be zero before the forward transform.
    fft.ClearImaginaryParts();
    // The engine counts samples from 1, the vector from 0.
    for (int i = 0; i < kComparedSize; ++i)
        fft.SetSampleReal(i + 1, samples[std::size_t(i)]);
    // User weights live in the engine's own buffer, so they are copied in after the size is set
    // and before the transform uses them.
    if (window.ordinal == TFastFourierWgtWin::fwUserDef)
        std::copy(window.userWeights.begin(), window.userWeights.end(), fft.UserWindow().begin());
    fft.SetWeightingWindow(window.ordinal);
    fft.RunForward();
    Measurement measurement;
    measurement.update(fft, m, int(window.ordinal));
    return measurement;
}

// One signal: m is the harmonic of the variable sine, noise the level handed to fillSamples, and
// name labels the case in test output.
struct SignalCase
{
    const char* name;
    int m;
    int noise;
};

class SignalComparisonStates : public testing::TestWithParam<SignalCase>
{
};

// Both sides get the same samples vector, so a difference in the results can come just from how
// they transform and estimate.
TEST_P(SignalComparisonStates, EqualTheMeasurementBitForBit)
{
    const SignalCase& c = GetParam();
    const std::vector<double> samples = signalSamples(c.m, c.noise);
    SignalComparison comparison;
    comparison.setWindows(allWindows());
    comparison.update(samples, c.m);
    const std::vector<AppliedWindow> windows = allWindows();
    int estimated = 0;
    for (std::size_t w = 0; w < windows.size(); ++w) {
        SCOPED_TRACE("window " + std::to_string(w));
        const Measurement reference = measuredTheCyclesWay(samples, c.m, windows[w]);
        // Stops the test here if the figures are empty, as the next check dereferences them.
        ASSERT_TRUE(comparison.figures(w).has_value());
        // Comparing bit patterns is stricter than comparing doubles: it tells -0.0 from +0.0 and
        // allows no rounding difference.
        EXPECT_EQ(std::bit_cast<std::uint64_t>(comparison.figures(w)->noiseBandwidth),
                  std::bit_cast<std::uint64_t>(reference.figures()->noiseBandwidth));
        for (std::size_t k = 0; k < 3; ++k) {
            SCOPED_TRACE("component " + std::to_string(k));
            const ComponentRow& row = reference.rows()[k];
            const ComponentError& error = comparison.errors(w)[k];
            // Rows in other states carry no estimate to compare, so their check ends with the
            // state.
            ASSERT_EQ(error.state, row.state);
            if (row.state != ComponentRow::State::Estimated)
                continue;
            ++estimated;
            EXPECT_EQ(std::bit_cast<std::uint64_t>(error.lineError),
                      std::bit_cast<std::uint64_t>(row.estimatedLine - row.trueLine));
            // Bitwise agreement needs the same operations in the same order: ratio, minus one,
            // times 100. An estimate of 10.1 for a true 10 is an error of about 1 percent.
            EXPECT_EQ(std::bit_cast<std::uint64_t>(error.amplitudeError),
                      std::bit_cast<std::uint64_t>(
                          (row.estimatedAmplitude / row.truth.amplitude - 1) * 100));
        }
    }
    // Without this count the test would pass even if no component were ever estimated.
    EXPECT_GT(estimated, 0);
    if (c.m == 0) {
        // Component 2 is the variable sine, which vanishes at harmonic 0.
        EXPECT_EQ(comparison.errors(0)[2].state, ComponentRow::State::Absent);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, SignalComparisonStates,
                         testing::Values(SignalCase{"Clean_m37", 37, 0},
                                         SignalCase{"Noisy_m37", 37, 100},
                                         SignalCase{"Absent_m0", 0, 40},
                                         SignalCase{"Overlap_m7", 7, 10}),
                         testsupport::CaseName());

TEST(SignalComparison, AWindowKeptInTheListKeepsItsPlaceAndNumbers)
{
    const std::vector<double> samples = signalSamples(37, 20);
    SignalComparison comparison;
    comparison.setWindows({{TFastFourierWgtWin::fwHamming, {}}});
    comparison.update(samples, 37);
    // A copy, because the list inside the comparison is about to change.
    const WindowErrors hamming = comparison.errors(0);
    // Putting the rectangle in front moves Hamming from index 0 to 1. Its results must move with
    // it, while the new window stays without figures until the next update.
    comparison.setWindows(
        {{TFastFourierWgtWin::fwRectangle, {}}, {TFastFourierWgtWin::fwHamming, {}}});
    ASSERT_EQ(comparison.windowCount(), 2U);
    EXPECT_TRUE(comparison.figures(1).has_value());
    EXPECT_FALSE(comparison.figures(0).has_value());
    EXPECT_EQ(comparison.errors(1)[0].lineError, hamming[0].lineError);
    comparison.update(samples, 37);
    ASSERT_EQ(comparison.errors(0)[0].state, ComponentRow::State::Estimated);
    // Two windows giving different errors shows that the rectangle was measured itself and did not
    // take over Hamming's numbers.
    EXPECT_NE(comparison.errors(0)[0].lineError, comparison.errors(1)[0].lineError);
    EXPECT_EQ(comparison.errors(1)[0].lineError, hamming[0].lineError);
}

TEST(SignalComparison, UserWeightsOfAnotherSizeLeaveTheWindowUnmeasured)
{
    SignalComparison comparison;
    // 100 weights cannot be applied to 2048 samples, so the window is reported as unmeasured in
    // all components.
    comparison.setWindows({{TFastFourierWgtWin::fwUserDef, std::vector<double>(100, 1.0)}});
    comparison.update(signalSamples(30, 0), 30);
    for (const ComponentError& error : comparison.errors(0))
        EXPECT_EQ(error.state, ComponentRow::State::Unmeasured);
}

TEST(SignalComparison, ASmallerTransformResizesTheEngine)
{
    std::vector<double> samples(256);
    testsignal::fillSamples(1, 0, 0, draw, samples);
    SignalComparison comparison;
    comparison.setWindows({{TFastFourierWgtWin::fwBlackman, {}}});
    comparison.update(samples, 0);
    EXPECT_EQ(comparison.errors(0)[0].state, ComponentRow::State::Estimated);
    EXPECT_LT(std::abs(comparison.errors(0)[0].lineError), 0.05);
}

// Tones of amplitude a at fractional lines, as cosines.
std::vector<double> toneSamples(const std::vector<signalsource::TrueTone>& tones)
{
    std::vector<double> samples(kComparedSize);
    for (int k = 0; k < kComparedSize; ++k)
        for (const signalsource::TrueTone& tone : tones)
            samples[std::size_t(k)] +=
                tone.amplitude * std::cos(2 * std::numbers::pi * tone.line * k / kComparedSize);
    return samples;
}

TEST(SignalComparison, ToneReadingsAreEachWindowsMeasurementOfTheListBitForBit)
{
    // A strong tone, a weak one far off, and two within kOverlapLines.
    const std::vector<signalsource::TrueTone> tones{
        {100.3, 1}, {400.7, 0.01}, {700.2, 0.5}, {701.5, 0.25}};
    const std::vector<double> samples = toneSamples(tones);
    SignalComparison comparison;
    comparison.setWindows(allWindows());
    // Measures the test signal first, so that there are component errors for updateTones() to
    // leave alone; the copy in before is checked at the end.
    comparison.update(signalSamples(37, 20), 37);
    const WindowErrors before = comparison.errors(4);
    comparison.updateTones(samples, tones);
    for (std::size_t w = 0; w < comparison.windowCount(); ++w) {
        const AppliedWindow window = allWindows()[w];
        TFastFourier fft;
        fft.SetSpectrumSize(kComparedSize);
        // Filled by transformPrepared() and then handed to measureTones(), so both work on the
        // same window and samples.
        std::vector<double> weighted;
        windowedtransform::transformPrepared(
            fft, windowedtransform::preparedWindow(window, std::size_t(kComparedSize)), samples,
            weighted);
        Measurement alone;
        // The estimators are chosen before measuring, in the order of kEstimatorKinds, so
        // toneRows(e) belongs to the kind at index e.
        alone.setEstimators({kEstimatorKinds.begin(), kEstimatorKinds.end()});
        alone.measureTones(fft, tones, windowedtransform::listItem(window), weighted);
        for (std::size_t e = 0; e < kEstimatorKinds.size(); ++e) {
            const auto& readings = comparison.toneReadings(w, kEstimatorKinds[e]);
            // The sizes must match before readings is indexed by tone below.
            ASSERT_EQ(readings.size(), tones.size());
            for (std::size_t t = 0; t < tones.size(); ++t) {
                const ComponentRow& row = alone.toneRows(e)[t];
                const ToneReading& reading = readings[t];
                ASSERT_EQ(reading.error.state, row.state) << w << " " << e << " " << t;
                if (row.state != ComponentRow::State::Estimated)
                    continue;
                // Errors come from the shared estimateError() here, and the raw line and amplitude
                // are compared as well.
                const EstimateError error = estimateError(row);
                EXPECT_EQ(std::bit_cast<std::uint64_t>(reading.error.lineError),
                          std::bit_cast<std::uint64_t>(error.lines));
                EXPECT_EQ(std::bit_cast<std::uint64_t>(reading.error.amplitudeError),
                          std::bit_cast<std::uint64_t>(error.percent));
                EXPECT_EQ(reading.estimatedLine, row.estimatedLine);
                EXPECT_EQ(reading.estimatedAmplitude, row.estimatedAmplitude);
            }
        }
        const auto& shown = comparison.toneReadings(w);
        // Tones 2 and 3 lie at 700.2 and 701.5, just 1.3 lines apart, so each is marked as
        // overlapping under every window.
        EXPECT_EQ(shown[2].error.state, ComponentRow::State::Overlapping) << w;
        EXPECT_EQ(shown[3].error.state, ComponentRow::State::Overlapping) << w;
    }
    // Hamming reads the strong tone close; the test signal's errors stay.
    EXPECT_LT(std::abs(comparison.toneReadings(4)[0].error.lineError), 0.01);
    // Tones and test signal components are kept apart: measuring one must not overwrite the other.
    for (std::size_t c = 0; c < 3; ++c)
        EXPECT_EQ(comparison.errors(4)[c].lineError, before[c].lineError) << c;
}

// Searches all windows and estimators by hand and requires that no estimated reading has a smaller
// absolute line error than the one bestTone() picked.
TEST(SignalComparison, TheBestToneReadingIsTheSmallestErrorOfAnyPair)
{
    const std::vector<signalsource::TrueTone> tones{{100.3, 1}, {300.45, 0.1}};
    SignalComparison comparison;
    comparison.setWindows(allWindows());
    comparison.updateTones(toneSamples(tones), tones);
    for (std::size_t t = 0; t < tones.size(); ++t) {
        const auto best = comparison.bestTone(t);
        ASSERT_TRUE(best) << t;
        for (std::size_t w = 0; w < comparison.windowCount(); ++w)
            for (const EstimatorKind kind : kEstimatorKinds) {
                const ComponentError& error = comparison.toneReadings(w, kind)[t].error;
                if (error.state == ComponentRow::State::Estimated) {
                    EXPECT_LE(std::abs(best->error.lineError), std::abs(error.lineError));
                }
            }
        // The result also names its window and estimator, and looking that pair up must lead back
        // to the same error.
        EXPECT_EQ(best->error.lineError,
                  comparison.toneReadings(best->window, best->estimator)[t].error.lineError);
    }
    // With two tones the valid indices are 0 and 1; index 2 gives an empty result.
    EXPECT_FALSE(comparison.bestTone(2));
}

TEST(SignalComparison, UserWeightsOfAnotherSizeLeaveTheTonesUnmeasured)
{
    const std::vector<signalsource::TrueTone> tones{{50.3, 1}};
    // Half the size userWeights() is made for: 2048 weights meet 1024 samples, so the first window
    // cannot be used.
    std::vector<double> samples(kComparedSize / 2);
    for (std::size_t k = 0; k < samples.size(); ++k)
        samples[k] = std::cos(2 * std::numbers::pi * 50.3 * double(k) / double(samples.size()));
    SignalComparison comparison;
    comparison.setWindows(
        {{TFastFourierWgtWin::fwUserDef, userWeights()}, {TFastFourierWgtWin::fwHamming, {}}});
    comparison.updateTones(samples, tones);
    EXPECT_EQ(comparison.toneReadings(0)[0].error.state, ComponentRow::State::Unmeasured);
    // One window that does not fit must not keep the next in the list from being measured at the
    // new size.
    EXPECT_EQ(comparison.toneReadings(1)[0].error.state, ComponentRow::State::Estimated);
    EXPECT_LT(std::abs(comparison.toneReadings(1)[0].error.lineError), 0.01);
}

} // namespace
