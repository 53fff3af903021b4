// One estimate's error, wherever the bench shows or writes it: the panel's
// text, the window comparison, the accuracy study's tally and the records
// carry the same bits for the same estimate.
#include "benchcore/testsignal.h"
#include "benchcore/windowedtransform.h"
#include "estimation/panelformat.h"
#include "estimation/signalcomparison.h"
#include "studies/records.h"
#include "studies/studydrawer.h"
#include "studies/studytally.h"
#include "tests/studies/studybits.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace {

using studybits::bits;

// The hand-made samples, the study's plan and the measurements must all use the same harmonic, or
// the estimates would be held against the wrong truth.
constexpr int kNoise = 30;
constexpr int kHarmonic = 37;

// A study's plan of one draw, for the windows given, every component.
StudyPlan planOf(const std::vector<const char*>& windows)
{
    // The plan is filled by hand, so its lists have to stay parallel: prepared[i] belongs to
    // windows[i], and the tests use one index for both.
    StudyPlan plan;
    plan.noise = kNoise;
    plan.harmonic = kHarmonic;
    plan.seed = 5;
    for (const char* text : windows) {
        plan.windows.push_back(fourier::parseWindowSpec(text));
        constexpr auto n = std::size_t(testsignal::kSamples);
        // The weights are worked out for n samples, the same length as the waves and the
        // transforms they are used with.
        plan.prepared.push_back(windowedtransform::preparedWindow(
            windowedtransform::appliedWindow(plan.windows.back(), n), n));
    }
    // The buffer gets its full length before fillWaves is handed it to fill.
    plan.waves.resize(testsignal::kSamples);
    testsignal::fillWaves(1, kHarmonic, plan.waves);
    const auto all = testsignal::components(kHarmonic);
    // Each component keeps its index c beside its truth and its line for kSamples samples. The
    // tally, the rows and the comparison are later read by that same index.
    for (int c = 0; c < int(all.size()); ++c)
        plan.components.push_back(
            {c, all[std::size_t(c)], all[std::size_t(c)].line(testsignal::kSamples), 0, 0});
    return plan;
}

double recordNumber(const records::Record& record, const std::string& name)
{
    // A field that is there but holds no number makes std::get throw, so a missing estimate fails
    // the test instead of passing as zero.
    for (const records::Field& field : record)
        if (field.name == name)
            return std::get<double>(field.value);
    // The failure is recorded without stopping the test, and the 0 returned only lets the caller
    // go on.
    ADD_FAILURE() << "no field " << name;
    return 0;
}

// A study's measurements work out the estimator without the figures; their
// rows are the panel's to the bit, also where there is nothing to estimate
// (weights summing to zero).
TEST(EstimateError, EstimatesAloneAreThePanelsRows)
{
    const StudyPlan plan = planOf({"Hamming", "None", "Blackman-Harris", "kaiser:8.6", "hft95"});
    std::vector<double> samples(testsignal::kSamples);
    // The noise is a fixed pattern, not a random draw. Steps of 37 modulo 30 give 0, 7, 14, 21,
    // 28, 5 and so on, and since 37 and 30 share no factor, every value from 0 to 29 comes up once
    // in 30 samples.
    for (int i = 0; i < testsignal::kSamples; ++i)
        samples[std::size_t(i)] = testsignal::sample(i + 1, kHarmonic, (i * 37) % kNoise, kNoise);
    std::vector<AppliedWindow> windows;
    for (const PreparedWindow& prepared : plan.prepared)
        windows.push_back(prepared.window);
    // The vector starts out with every weight 0.0, which makes this the window whose weights sum
    // to zero.
    windows.push_back({TFastFourierWgtWin::fwUserDef, std::vector<double>(testsignal::kSamples)});
    for (const AppliedWindow& window : windows) {
        // Each window gets a transform of its own, so nothing carries over from the one before.
        // Both measurements then read this one transform, and only their scope can make them
        // differ.
        TFastFourier fft;
        fft.SetSpectrumSize(testsignal::kSamples);
        windowedtransform::applyWindow(fft, window);
        windowedtransform::transformSamples(fft, samples);
        Measurement panel;
        Measurement estimates(Measurement::Scope::estimates);
        panel.update(fft, kHarmonic, windowedtransform::listItem(window));
        estimates.update(fft, kHarmonic, windowedtransform::listItem(window));
        EXPECT_FALSE(estimates.figures().has_value());
        // The ordinal is tested first, so front() is reached only for windows that bring their own
        // weights. The first weight then tells the all-zero window from the others.
        const bool sumsToZero =
            window.ordinal == TFastFourierWgtWin::fwUserDef && window.userWeights.front() == 0.0;
        EXPECT_EQ(panel.figures().has_value(), !sumsToZero);
        if (sumsToZero) {
            EXPECT_EQ(estimates.rows()[0].state, ComponentRow::State::Unmeasured);
        }
        for (std::size_t c = 0; c < 3; ++c) {
            SCOPED_TRACE("window " + std::to_string(int(window.ordinal)) + ", component " +
                         std::to_string(c + 1));
            const ComponentRow& a = panel.rows()[c];
            const ComponentRow& b = estimates.rows()[c];
            EXPECT_EQ(a.state, b.state);
            // Bits are compared because == would take 0.0 and -0.0 as equal and a NaN as different
            // from itself.
            EXPECT_EQ(bits(a.estimatedLine), bits(b.estimatedLine));
            EXPECT_EQ(bits(a.estimatedAmplitude), bits(b.estimatedAmplitude));
        }
    }
}

TEST(EstimateError, PanelComparisonStudyAndRecordsCarryTheSameBits)
{
    const StudyPlan plan = planOf({"Hamming", "None", "kaiser:8.6", "chebyshev:100", "hft95"});
    StudyDrawer drawer(plan);
    StudyTally tally(plan.windows.size(), plan.components.size());
    // The draw has to come first: the samples and measurements read from the drawer below are
    // those of this draw.
    drawer.draw(0, tally);

    SignalComparison comparison;
    std::vector<AppliedWindow> applied;
    for (const PreparedWindow& window : plan.prepared)
        applied.push_back(window.window);
    // The windows go in with the plan's order, so errors(w) below belongs to plan.windows[w].
    comparison.setWindows(applied);
    // The comparison works from the drawer's own samples, so any difference in bits comes from the
    // calculation and not from the input.
    comparison.update(drawer.samples(), kHarmonic);

    int compared = 0;
    for (std::size_t w = 0; w < plan.windows.size(); ++w) {
        const Measurement& measurement = drawer.measurements()[w];
        const QList<QStringList> panel = panelformat::tableRows(measurement, testsignal::kSamples);
        for (std::size_t c = 0; c < plan.components.size(); ++c) {
            SCOPED_TRACE(fourier::windowSpecText(plan.windows[w]) + ", component " +
                         std::to_string(c + 1));
            const ComponentRow& row = measurement.rows()[c];
            // Without an estimate the record's error fields would hold no number to read, so the
            // test stops here with a clear message.
            ASSERT_EQ(row.state, ComponentRow::State::Estimated);
            const records::Record record = records::componentFields(row, testsignal::kSamples);
            const double lines = recordNumber(record, "error_lines");
            const double percent = recordNumber(record, "error_percent");
            // A tally of one draw has that draw's error as its mean, exactly.
            EXPECT_EQ(bits(tally.line(w, c).summary(0).bias), bits(lines));
            EXPECT_EQ(bits(tally.amplitude(w, c).summary(0).bias), bits(percent));
            const ComponentError& error = comparison.errors(w)[c];
            EXPECT_EQ(bits(error.lineError), bits(lines));
            EXPECT_EQ(bits(error.amplitudeError), bits(percent));
            // The table's rows are offset by one from the components: component c stands in row c
            // + 1.
            const QStringList& cells = panel[qsizetype(c) + 1];
            // The panel shows rounded text, so its cells are checked against the record's numbers
            // put through the same formatting, three decimals for lines and two for percent.
            EXPECT_EQ(cells[7], panelformat::signedFixed(lines, 3));
            EXPECT_EQ(cells[8], panelformat::signedFixed(percent, 2));
            // The panel's formula, which every one of them follows.
            EXPECT_EQ(bits(percent),
                      bits((row.estimatedAmplitude / row.truth.amplitude - 1) * 100));
            EXPECT_EQ(bits(lines), bits(row.estimatedLine - row.trueLine));
            ++compared;
        }
    }
    // Five windows times three components make 15. The count keeps the test from passing when a
    // loop ran short or not at all.
    EXPECT_EQ(compared, 15);
}

} // namespace
