// A Measurement of a list of known tones: lone tones read back by every kind
// of estimator, the states of rows that cannot be estimated, and the test
// signal's components given as a list read to the bits update() gives.
#include "benchcore/testsignal.h"
#include "benchcore/windowedtransform.h"
#include "estimation/estimateerror.h"
#include "estimation/measurement.h"
#include "sources/signalsource.h"
#include "tests/support/doublebits.h"
#include "tests/support/namedcase.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace {

using testbits::bits;

using signalsource::TrueTone;
using testsupport::PrintTo;

constexpr int kMeasuredSize = 2048;

// An engine of N points under window (text form), and the list item that
// names the window.
struct Engine
{
    // Only the size is set on fft here. The window travels in prepared and is handed over with
    // each transform, so the engine holds no usable spectrum until load() or a direct
    // transformPrepared() has run.
    explicit Engine(std::string_view window, int N = kMeasuredSize)
        : applied(
              windowedtransform::appliedWindow(fourier::parseWindowSpec(window), std::size_t(N))),
          prepared(windowedtransform::preparedWindow(applied, std::size_t(N)))
    {
        fft.SetSpectrumSize(N);
    }

    // Draw 0 of a noise-free tone list (text form) at this engine's N.
    void load(const std::string& tones)
    {
        // The text decides lines, amplitudes and phases, a tone without a phase getting zero. The
        // source is built for the engine's own N, so a line number in the text means the same line
        // in the spectrum.
        const signalsource::ToneSource source(
            signalsource::parseToneList(tones, signalsource::DefaultPhase::zero), {}, {},
            fft.SpectrumSize(), 1000, tones);
        std::vector<double> samples(std::size_t(fft.SpectrumSize()));
        source.synthesise({}, samples);
        // Fills weighted along with the spectrum. The two belong together: a later load() replaces
        // both, and a measurement given one must be given the other from the same call.
        windowedtransform::transformPrepared(fft, prepared, samples, weighted);
        // The truth is taken from the source and not from the text, so tests compare with the very
        // doubles the samples were made from. It is stored in the engine because source ends with
        // this call.
        truth = source.tones();
    }

    // Must stay declared before prepared: members are initialised in declaration order, and
    // prepared is computed from applied.
    AppliedWindow applied;
    PreparedWindow prepared;
    TFastFourier fft;
    std::vector<double> weighted;
    std::vector<TrueTone> truth;
};

// The same precision the estimators' own tests hold them to, now read
// through the measurement: a lone tone at line 100 + offset, phase 40
// degrees, amplitude 0.7.
struct MeasuredToneCase
{
    const char* name;
    EstimatorKind kind;
    const char* window;
    // In lines, an absolute error.
    double lineTolerance;
    // Relative to the true amplitude, as a fraction: 1e-3 allows 0.1 percent. The test multiplies
    // it by 100 because EstimateError reports percent.
    double amplitudeTolerance;
};

class MeasuredTone : public testing::TestWithParam<MeasuredToneCase>
{
};

// Each offset is synthesised, transformed and measured afresh with one engine and one Measurement,
// so the case also shows that a row reflects the latest call and not the tone before it.
TEST_P(MeasuredTone, ReadsBackWithinTheEstimatorsPrecision)
{
    const MeasuredToneCase row = GetParam();
    Engine engine(row.window);
    Measurement measurement(Measurement::Scope::estimates);
    // The kind under test goes second, and toneRows(1) below reads it by that position. In the two
    // ratio rows the list is ratio twice, and index 1 must still exist and carry that kind.
    measurement.setEstimators({EstimatorKind::ratio, row.kind});
    for (const double offset : {0.0, 0.25, 0.5, -0.4}) {
        const double line = 100 + offset;
        // std::to_string writes six decimals, enough for these offsets: 100 - 0.4 becomes
        // "99.600000:0.7:40". Any difference left by the round trip through text does no harm, as
        // the row is checked against engine.truth and not against line.
        engine.load(std::to_string(line) + ":0.7:40");
        measurement.measureTones(engine.fft, engine.truth,
                                 windowedtransform::listItem(engine.applied), engine.weighted);
        // Fatal on purpose: front() on an empty list would be undefined behaviour.
        ASSERT_EQ(measurement.toneRows(1).size(), 1u);
        const ComponentRow& tone = measurement.toneRows(1).front();
        // Also fatal, since a row in any other state has no estimate whose error could be judged;
        // the message gives the reason instead.
        ASSERT_EQ(tone.state, ComponentRow::State::Estimated)
            << "offset " << offset << ": " << estimatorkind::reason(tone.reason);
        EXPECT_EQ(tone.estimator, row.kind);
        EXPECT_EQ(bits(tone.trueLine), bits(engine.truth.front().line));
        const EstimateError error = estimateError(tone);
        EXPECT_NEAR(error.lines, 0, row.lineTolerance) << "offset " << offset;
        EXPECT_NEAR(error.percent, 0, 100 * row.amplitudeTolerance) << "offset " << offset;
    }
}

using K = EstimatorKind;
INSTANTIATE_TEST_SUITE_P(
    Table, MeasuredTone,
    testing::Values(MeasuredToneCase{"ratio_Rectangle", K::ratio, "Rectangle", 1.5e-3, 1e-3},
                    MeasuredToneCase{"ratio_hft95", K::ratio, "hft95", 2e-4, 5e-6},
                    MeasuredToneCase{"dtft_peak_Hamming", K::dtftPeak, "Hamming", 5e-4, 5e-4},
                    MeasuredToneCase{"quinn2_Rectangle", K::quinn2, "Rectangle", 2e-3, 1e-3},
                    MeasuredToneCase{"jacobsen_Cos2", K::jacobsen, "Cos2", 1e-8, 1e-6},
                    MeasuredToneCase{"parabolic_Gauss", K::parabolic, "Gauss", 4e-3, 1e-3},
                    MeasuredToneCase{"lobe_fit_kaiser", K::lobeFit, "kaiser:8.6", 2e-9, 4e-9}),
    testsupport::CaseName());

// Rows that get no estimate, each with its state, what it overlaps and why.
struct Unestimated
{
    const char* name;
    const char* tones;
    // The state and overlapsWith of each listed tone's row.
    std::vector<ComponentRow::State> states;
    // Runs parallel to states and holds indices into the tone list from 0, with -1 for a tone that
    // meets its own mirror. It is read only where the state is Overlapping, so the 0 beside an
    // Estimated or Absent tone is a filler and not a reference to the first tone.
    std::vector<int> overlaps;
};

class PlacedTones : public testing::TestWithParam<Unestimated>
{
};

// The placement of a tone is expected to be the same for both estimators, so one set of states
// serves for each of them.
TEST_P(PlacedTones, GetTheStatesOfTheTestSignalsRows)
{
    const Unestimated row = GetParam();
    Engine engine("Hamming");
    engine.load(row.tones);
    Measurement measurement;
    measurement.setEstimators({EstimatorKind::ratio, EstimatorKind::lobeFit});
    measurement.measureTones(engine.fft, engine.truth, windowedtransform::listItem(engine.applied));
    for (std::size_t e = 0; e < 2; ++e) {
        ASSERT_EQ(measurement.toneRows(e).size(), row.states.size());
        for (std::size_t t = 0; t < row.states.size(); ++t) {
            SCOPED_TRACE("estimator " + std::to_string(e) + ", tone " + std::to_string(t + 1));
            const ComponentRow& tone = measurement.toneRows(e)[t];
            EXPECT_EQ(tone.state, row.states[t]);
            if (row.states[t] == ComponentRow::State::Overlapping) {
                EXPECT_EQ(tone.overlapsWith, row.overlaps[t]);
            }
            // Holds for Overlapping and Absent rows too: their state already says why there is no
            // estimate, and a reason is left to Unmeasured rows.
            EXPECT_EQ(tone.reason, Unmeasurable::none);
        }
    }
}

using S = ComponentRow::State;
// Under Hamming the first two rows bracket the overlap distance: 100.2 and 101.9 are 1.7 lines
// apart and overlap, 100.2 and 103 are 2.8 apart and do not. A mirror counts likewise: 0.5 has its
// own at -0.5, and 1023.5 at 2048 - 1023.5 = 1024.5, each one line away. In the last row the tones
// are only 0.8 line apart, yet the zero amplitude keeps the first from disturbing the second.
INSTANTIATE_TEST_SUITE_P(Table, PlacedTones,
                         testing::Values(Unestimated{"two_tones_closer_than_the_overlap",
                                                     "100.2:1,101.9:0.5,300.3:1",
                                                     {S::Overlapping, S::Overlapping, S::Estimated},
                                                     {1, 0, 0}},
                                         Unestimated{"tones_just_beyond_the_overlap",
                                                     "100.2:1,103:0.5",
                                                     {S::Estimated, S::Estimated},
                                                     {0, 0}},
                                         Unestimated{"a_tone_at_half_a_line_meets_its_mirror",
                                                     "0.5:1,200.5:1",
                                                     {S::Overlapping, S::Estimated},
                                                     {-1, 0}},
                                         Unestimated{"a_tone_near_nyquist_meets_its_mirror",
                                                     "1023.5:1,200.5:1",
                                                     {S::Overlapping, S::Estimated},
                                                     {-1, 0}},
                                         Unestimated{"a_silent_tone_is_absent_and_overlaps_nothing",
                                                     "100.2:0,101:1",
                                                     {S::Absent, S::Estimated},
                                                     {0, 0}}),
                         testsupport::CaseName());

// A tone the spectrum offers nothing for is Unmeasured with the reason:
// a silent signal has no peak; weights summing to zero leave no estimator.
TEST(UnmeasuredTones, SayWhyTheyHaveNoEstimate)
{
    // The second tone is one line from its mirror at -0.5. Its state follows from the list alone,
    // so it must read Overlapping even though the spectrum is silent.
    const std::vector<TrueTone> listed{{100.25, 1.0}, {0.5, 1.0}};
    TFastFourier fft;
    fft.SetSpectrumSize(kMeasuredSize);
    windowedtransform::transformSamples(fft, std::vector<double>(kMeasuredSize, 0.0));
    Measurement measurement;
    measurement.setEstimators({EstimatorKind::ratio, EstimatorKind::candan});
    measurement.measureTones(fft, listed, 0);
    for (std::size_t e = 0; e < 2; ++e) {
        EXPECT_EQ(measurement.toneRows(e)[0].state, S::Unmeasured);
        EXPECT_NE(measurement.toneRows(e)[0].reason, Unmeasurable::none);
        EXPECT_EQ(measurement.toneRows(e)[1].state, S::Overlapping);
    }
    // Only the ratio's reason is pinned down to noPeak; for candan the loop above asks merely that
    // some reason is given.
    EXPECT_EQ(measurement.toneRows(0)[0].reason, Unmeasurable::noPeak);

    windowedtransform::applyWindow(
        fft, {TFastFourierWgtWin::fwUserDef, std::vector<double>(kMeasuredSize, 0.0)});
    std::vector<double> samples(kMeasuredSize);
    // One sample is not zero, so the signal itself is no longer silent and the reason expected
    // below has to come from the weights.
    samples[3] = 1;
    windowedtransform::transformSamples(fft, samples);
    // The item passed must name the window now on the engine. Reusing the same Measurement checks
    // that it drops what it knew of the previous window: the reason has to change to noWindow.
    measurement.measureTones(fft, listed, int(TFastFourierWgtWin::fwUserDef));
    for (std::size_t e = 0; e < 2; ++e) {
        EXPECT_EQ(measurement.toneRows(e)[0].state, S::Unmeasured);
        EXPECT_EQ(measurement.toneRows(e)[0].reason, Unmeasurable::noWindow);
    }
}

// The test signal's components given as a tone list read exactly as
// update() reads them, under every window and estimator, and update()'s
// rows stay as they were.
TEST(MeasuredTones, TheTestSignalAsAListGivesUpdatesBits)
{
    constexpr int kHarmonic = 37;
    constexpr int kNoise = 30;
    std::vector<double> samples(kMeasuredSize);
    // The noise argument is a fixed sequence, so runs repeat exactly: (i * 37) % 30 gives 0, 7,
    // 14, 21, 28, 5 and so on. As 37 and 30 share no factor, it visits each value from 0 to 29
    // once in 30 samples. The sample index passed starts at 1.
    for (int i = 0; i < kMeasuredSize; ++i)
        samples[std::size_t(i)] = testsignal::sample(i + 1, kHarmonic, (i * 37) % kNoise, kNoise);
    std::vector<TrueTone> listed;
    // Keeps the order of components(), because rows of the two calls are paired by index below.
    for (const testsignal::Component& c : testsignal::components(kHarmonic))
        listed.push_back({c.line(kMeasuredSize), c.amplitude});
    const std::vector<EstimatorKind> all(kEstimatorKinds.begin(), kEstimatorKinds.end());
    for (const char* window : {"Rectangle", "Hamming", "Blackman-Harris", "kaiser:8.6", "None"}) {
        Engine engine(window);
        std::vector<double> weighted;
        // The test signal is transformed directly instead of through load(), so the weighted
        // samples are the local ones and engine.weighted stays empty.
        windowedtransform::transformPrepared(engine.fft, engine.prepared, samples, weighted);
        for (const Measurement::Scope scope :
             {Measurement::Scope::panel, Measurement::Scope::estimates}) {
            Measurement measurement(scope);
            measurement.setEstimators(all);
            const int item = windowedtransform::listItem(engine.applied);
            measurement.update(engine.fft, kHarmonic, item, weighted);
            // A copy taken before measureTones() runs, so that the later comparison with rows()
            // can reveal a change; references into the measurement would compare a row with
            // itself.
            const std::vector<std::array<ComponentRow, 3>> before = [&] {
                std::vector<std::array<ComponentRow, 3>> rows;
                for (std::size_t e = 0; e < all.size(); ++e)
                    rows.push_back(measurement.rows(e));
                return rows;
            }();
            measurement.measureTones(engine.fft, listed, item, weighted);
            for (std::size_t e = 0; e < all.size(); ++e) {
                for (std::size_t c = 0; c < 3; ++c) {
                    SCOPED_TRACE(std::string(window) + ", " +
                                 std::string(estimatorkind::name(all[e])) + ", component " +
                                 std::to_string(c + 1));
                    const ComponentRow& a = before[e][c];
                    const ComponentRow& b = measurement.toneRows(e)[c];
                    // Without this, two rows that both failed in the same way would pass as equal.
                    EXPECT_EQ(a.state, S::Estimated);
                    EXPECT_EQ(a.state, b.state);
                    EXPECT_EQ(a.reason, b.reason);
                    EXPECT_EQ(bits(a.trueLine), bits(b.trueLine));
                    EXPECT_EQ(bits(a.estimatedLine), bits(b.estimatedLine));
                    EXPECT_EQ(bits(a.estimatedAmplitude), bits(b.estimatedAmplitude));
                    EXPECT_EQ(bits(estimateError(a).percent), bits(estimateError(b).percent));
                    // Read again after measureTones(): the listed tones must have gone to
                    // toneRows() without touching the rows update() made.
                    const ComponentRow& kept = measurement.rows(e)[c];
                    EXPECT_EQ(bits(kept.estimatedLine), bits(a.estimatedLine));
                }
            }
        }
    }
}

// Weights already formed, as a study hands them over, give the rows and
// figures the engine's own weights give; weights of another size are not
// taken.
TEST(MeasuredTones, HandedWeightsReadAsTheEnginesOwn)
{
    const std::vector<EstimatorKind> all(kEstimatorKinds.begin(), kEstimatorKinds.end());
    for (const char* window : {"Hamming", "Blackman-Harris", "Gauss", "Triangle"}) {
        SCOPED_TRACE(window);
        Engine engine(window);
        // The second tone is 60 dB below the first and 40.4 lines away, so a slight difference in
        // the weights has a weak tone to show up in as well.
        engine.load("100.3:1,140.7:0.001");
        const int item = windowedtransform::listItem(engine.applied);
        ASSERT_EQ(engine.prepared.weights.size(), std::size_t(kMeasuredSize));
        // One weight short, 2047 instead of 2048. It is a named vector because the spans below own
        // nothing and need it to outlive the loop.
        const std::vector<long double> shorter(engine.prepared.weights.begin(),
                                               engine.prepared.weights.end() - 1);
        // The reference: it is never handed weights and so has to get them from the engine.
        Measurement formed;
        formed.setEstimators(all);
        formed.measureTones(engine.fft, engine.truth, item, engine.weighted);
        // Both rounds expect the same bits for opposite reasons: the full set because it equals
        // the engine's weights, the short one because it must be passed over in favour of them.
        for (const std::span<const long double> handed :
             {std::span<const long double>(engine.prepared.weights),
              std::span<const long double>(shorter)}) {
            Measurement measurement;
            measurement.setEstimators(all);
            // Has to precede measureTones() and name the same item, so that the measurement below
            // works with the window data prepared here.
            measurement.refreshWindow(engine.fft, item, handed);
            measurement.measureTones(engine.fft, engine.truth, item, engine.weighted);
            ASSERT_TRUE(measurement.figures().has_value());
            EXPECT_EQ(bits(measurement.figures()->coherentGain),
                      bits(formed.figures()->coherentGain));
            EXPECT_EQ(bits(measurement.figures()->noiseBandwidth),
                      bits(formed.figures()->noiseBandwidth));
            for (std::size_t e = 0; e < all.size(); ++e) {
                for (std::size_t t = 0; t < engine.truth.size(); ++t) {
                    const ComponentRow& a = formed.toneRows(e)[t];
                    const ComponentRow& b = measurement.toneRows(e)[t];
                    EXPECT_EQ(a.state, S::Estimated);
                    EXPECT_EQ(a.state, b.state);
                    EXPECT_EQ(bits(a.estimatedLine), bits(b.estimatedLine));
                    EXPECT_EQ(bits(a.estimatedAmplitude), bits(b.estimatedAmplitude));
                }
            }
        }
    }
}

// A list with one tone is measured first, so the empty result afterwards proves that old rows are
// cleared and not merely that none were ever made. No estimators are set, so the default selection
// is used. Item 4 is the Hamming window, as the last check confirms: the window stays known even
// when there is no tone to measure.
TEST(MeasuredTones, AnEmptyListGivesNoRows)
{
    Engine engine("Hamming");
    engine.load("100.25:1");
    Measurement measurement;
    measurement.measureTones(engine.fft, engine.truth, 4);
    ASSERT_EQ(measurement.toneRows().size(), 1u);
    measurement.measureTones(engine.fft, {}, 4);
    EXPECT_TRUE(measurement.toneRows().empty());
    EXPECT_EQ(measurement.windowName(), "Hamming");
}

} // namespace
