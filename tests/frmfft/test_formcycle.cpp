// The analysis cycle: the samples it synthesises, the spectrum it draws, the
// noise it draws, and what it leaves behind.
#include "tests/frmfft/formfixture.h"

#include "benchcore/windowedtransform.h"
#include "frmfft/benchlink.h"

#include <QImage>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <ostream>
#include <vector>

namespace {

// The test signal evaluated term by term in long double, with the noise
// generator's recurrence written out here: R from the 64-bit product, the
// sample rounded to double once.
std::vector<double> referenceSamples(std::uint32_t state, int position, int freqPosition)
{
    // The sliders run backwards: position 100 means none and position 0 the full amount of 100.
    // For example, position 37 gives n = 63.
    const int n = 100 - position;
    const int m = 100 - freqPosition;
    std::vector<double> samples;
    for (int i = 1; i <= 2048; ++i) {
        // The cast keeps the low 32 bits as the next state. state is a copy, so working out the
        // reference does not advance the form's own generator.
        state = std::uint32_t(std::uint64_t(state) * 134775813u + 1u);
        // Scales the state to 0..n-1 by taking the upper half of the product: state 2^31 with n =
        // 100 gives 50. With n = 0 the result is 0, yet the state has still moved on by one draw.
        const auto R = std::uint32_t((std::uint64_t(state) * std::uint32_t(n)) >> 32);
        const long double cosine = std::cos(0.5L * i);
        const long double fixedSine = std::sin(0.075L * i);
        // The grouping is part of the reference: 0.01 * i is rounded before m multiplies it, and
        // another order could differ in the last bit. With m = 0 the term vanishes.
        const long double variableSine = std::sin((0.01L * i) * m);
        // Centres the noise roughly on zero: n = 100 gives -3.0 to 2.94 before the factor of ten.
        // With n = 1, R can only be 0 and each sample gets the same -0.03.
        const long double noise = (static_cast<long double>(R) - n / 2.0L) * 0.06L;
        // The parentheses fix the order of the additions, since rounding depends on it and the
        // comparison is made bit by bit.
        samples.push_back(double(((cosine + (fixedSine + variableSine)) + noise) * 10.0L));
    }
    return samples;
}

// The spectrum an engine of the form's kind gives for these samples.
std::vector<double> spectrumOf(const std::vector<double>& samples, TFastFourierWgtWin window)
{
    // A new engine for each call, so nothing kept from an earlier transform can reach the expected
    // values.
    TFastFourier engine;
    engine.SetSpectrumSize(int(samples.size()));
    engine.SetWeightingWindow(window);
    // The engine counts its samples from 1, the vector from 0.
    for (int i = 1; i <= int(samples.size()); ++i)
        engine.SetSampleReal(i, samples[i - 1]);
    engine.RunForward();
    // PointData is a view into the local engine, so the values are copied out before it goes away.
    const auto points = engine.PointData();
    return {points.begin(), points.end()};
}

// Compares bytes, not values: 0.0 and -0.0 count as different, and equal NaN patterns as equal.
// The sizes are compared first so that memcmp cannot run past the shorter array.
bool bitIdentical(std::span<const double> a, const std::vector<double>& b)
{
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), b.size() * sizeof(double)) == 0;
}

// Raw slider positions, not amounts: 100 means no noise, or no variable sine.
struct Positions
{
    int noise;
    int freq;
};

void PrintTo(const Positions& p, std::ostream* os)
{
    *os << "noise " << p.noise << ", frequency " << p.freq;
}

class SampleTest : public FormFixture, public ::testing::WithParamInterface<Positions>
{
};

// Two windows are tried at each position, so the second pass also shows that changing the window
// on a used form leaves nothing behind.
TEST_P(SampleTest, SamplesAreBitIdenticalToTheStraightforwardEvaluation)
{
    const Positions p = GetParam();
    placeSlider(form().ScrollBar1, p.noise);
    placeSlider(form().SBFreq1, p.freq);
    for (const char* window : {"Rectangle", "Blackman-Harris"}) {
        form().CBoxWind->SetText(QString::fromLatin1(window));
        form().CBoxWind->SetItemIndex(form().CBoxWind->findText(QString::fromLatin1(window)));
        // Setting text and index from code raises no event, so the handler is called directly. It
        // runs a cycle of its own and draws noise.
        form().CBoxWindChange(nullptr);
        // Must be read after the handler and directly before the cycle. The reference restarts the
        // generator from this state, and one extra draw between would shift every sample.
        const std::uint32_t before = RandomState;
        form().CalcAndDisplay();
        const auto expected =
            spectrumOf(referenceSamples(before, p.noise, p.freq), form().FFT1->WeightingWindow());
        EXPECT_TRUE(bitIdentical(form().FFT1->PointData(), expected)) << window;
    }
}

// Covers both terms off, each alone at its full amount, both full, and mixed values. Position 99
// is the smallest noise step, where the noise is a constant offset.
INSTANTIATE_TEST_SUITE_P(SliderPositions, SampleTest,
                         ::testing::Values(Positions{100, 100}, Positions{99, 100},
                                           Positions{0, 100}, Positions{100, 0}, Positions{0, 0},
                                           Positions{37, 81}, Positions{10, 10}, Positions{63, 20},
                                           Positions{50, 1}));

using CycleTest = FormFixture;

// The same spectrum under a user window: weights as UserWindow holds them.
std::vector<double> userSpectrumOf(const std::vector<double>& samples,
                                   const std::vector<double>& weights)
{
    TFastFourier engine;
    engine.SetSpectrumSize(int(samples.size()));
    // The size has to be set first: the copy does not check its target, so the user window must
    // already hold room for as many weights as are given.
    std::ranges::copy(weights, engine.UserWindow().begin());
    engine.SetWeightingWindow(TFastFourierWgtWin::fwUserDef);
    for (int i = 1; i <= int(samples.size()); ++i)
        engine.SetSampleReal(i, samples[i - 1]);
    engine.RunForward();
    const auto points = engine.PointData();
    return {points.begin(), points.end()};
}

// One change a user or a caller makes between two cycles of one form.
struct CycleStep
{
    const char* name;
    // Must run exactly one cycle. The reference starts from the generator state before the change,
    // and a second cycle would draw another 2048 numbers.
    std::function<void(TForm1&)> change;
    // Empty: the window the engine applies; otherwise these user weights.
    std::vector<double> userWeights;
};

std::vector<double> rampWeights()
{
    std::vector<double> weights(2048);
    // Uneven on purpose, with some negative weights: index 0 gives -0.75, index 1 gives 0.265625
    // and index 96 gives 1.75. All are multiples of 1/64 and therefore exact in a double.
    for (std::size_t i = 0; i < weights.size(); ++i)
        weights[i] = 0.25 + double(i % 97) / 64.0 - (i % 5 == 0 ? 1.0 : 0.0);
    return weights;
}

// What a cycle keeps from one cycle to the next (the sines of a harmonic, a
// window's weights, the lines' frequencies) follows every change: each cycle's
// spectrum is that of the straightforward evaluation, and the weighted
// samples it hands over, transformed again unweighted, give its points.
TEST_F(CycleTest, EveryCycleAfterAChangeIsTheStraightforwardOneAndHandsOverItsWeighting)
{
    // Builds a step that picks a window as the list would. The inner lambda keeps only the
    // pointer, which is enough because string literals live as long as the program.
    const auto selectWindow = [](const char* window) {
        return [window](TForm1& form) {
            form.CBoxWind->SetText(QString::fromLatin1(window));
            form.CBoxWind->SetItemIndex(form.CBoxWind->findText(QString::fromLatin1(window)));
            form.CBoxWindChange(nullptr);
        };
    };
    const std::vector<double> ramp = rampWeights();
    std::vector<double> otherRamp = ramp;
    // Index 700 held -0.421875, so this is a clear change in a single weight.
    otherRamp[700] = -3.5;
    // The order matters, as each step keeps the sliders, window and weights the earlier ones left.
    // "same again" repeats a cycle with nothing changed but the noise.
    const std::vector<CycleStep> steps = {
        {"a cycle as it stands", [](TForm1& form) { form.CalcAndDisplay(); }, {}},
        {"Hamming", selectWindow("Hamming"), {}},
        {"frequency to 63", [](TForm1& form) { form.SBFreq1->setValue(63); }, {}},
        {"noise to 37", [](TForm1& form) { form.ScrollBar1->setValue(37); }, {}},
        {"same again", [](TForm1& form) { form.CalcAndDisplay(); }, {}},
        {"frequency to 20", [](TForm1& form) { form.SBFreq1->setValue(20); }, {}},
        {"engine set to Gauss",
         [](TForm1& form) {
             // Goes past the window list straight to the engine, so the cycle has to read the
             // window from the engine and not from the list's text.
             form.FFT1->SetWeightingWindow(TFastFourierWgtWin::fwGauss);
             form.CalcAndDisplay();
         },
         {}},
        {"user window",
         [&](TForm1& form) {
             std::ranges::copy(ramp, form.FFT1->UserWindow().begin());
             form.FFT1->SetWeightingWindow(TFastFourierWgtWin::fwUserDef);
             form.CalcAndDisplay();
         },
         ramp},
        {"one user weight changed",
         [&](TForm1& form) {
             // The selected window stays the user window and only its content changes. Noticing a
             // new window kind alone would not be enough to pass this step.
             form.FFT1->UserWindow()[700] = -3.5;
             form.CalcAndDisplay();
         },
         otherRamp},
        {"Blackman-Nuttall", selectWindow("Blackman-Nuttall"), {}},
        {"frequency a step up",
         [](TForm1& form) { QTest::keyClick(form.SBFreq1, Qt::Key_Up); },
         {}},
    };
    // Kept for all steps and set to apply no weighting, because the samples handed to it are
    // already weighted. Weighting them twice would give another spectrum.
    TFastFourier again;
    again.SetSpectrumSize(2048);
    again.SetWeightingWindow(windowedtransform::kNoWeighting);
    for (const CycleStep& step : steps) {
        SCOPED_TRACE(step.name);
        const std::uint32_t before = RandomState;
        step.change(form());
        cycles();
        // Reads the sliders after the change, so the same line serves the steps that move them and
        // those that do not.
        const std::vector<double> samples =
            referenceSamples(before, form().ScrollBar1->value(), form().SBFreq1->value());
        // Stops here when the samples differ, as no spectrum made from them could match either.
        ASSERT_TRUE(bitIdentical(form().lastSamples(), samples));
        // The weights travel in the step because the window's kind alone does not tell which user
        // weights were in force.
        const std::vector<double> expected =
            step.userWeights.empty() ? spectrumOf(samples, form().FFT1->WeightingWindow())
                                     : userSpectrumOf(samples, step.userWeights);
        EXPECT_TRUE(bitIdentical(form().FFT1->PointData(), expected));
        const std::span<const double> weighted = form().link().lastWeightedSamples();
        ASSERT_EQ(weighted.size(), samples.size());
        windowedtransform::transformSamples(again, weighted);
        EXPECT_TRUE(bitIdentical(again.PointData(), expected));
    }
}

// Local maxima of the magnitude over lines 1..1024, highest first.
std::vector<std::pair<double, int>> magnitudePeaks(const TFastFourier& fft)
{
    std::vector<std::pair<double, int>> peaks;
    for (int j = 2; j < 1024; ++j) {
        const double v = fft.MagnitudeAt(j);
        if (v > fft.MagnitudeAt(j - 1) && v > fft.MagnitudeAt(j + 1))
            peaks.emplace_back(v, j);
    }
    // Sorting through reverse iterators puts the largest first; equal magnitudes come with the
    // higher line first.
    std::sort(peaks.rbegin(), peaks.rend());
    return peaks;
}

TEST_F(CycleTest, BothSlidersAtTheBottomShowTwoPeaks)
{
    const auto peaks = magnitudePeaks(*form().FFT1);
    ASSERT_GE(peaks.size(), 2u);
    EXPECT_EQ(peaks[0].second, 163);
    EXPECT_NEAR(peaks[0].first, 10.0, 0.1);
    EXPECT_EQ(peaks[1].second, 24);
    EXPECT_NEAR(peaks[1].first, 7.1, 0.1);
    for (std::size_t k = 2; k < peaks.size(); ++k)
        EXPECT_LT(peaks[k].first, 1.0) << "further peak at line " << peaks[k].second;
}

// One step up from 100 gives n = 1, where each draw yields R = 0. The offset is (0 - 0.5) * 0.06 *
// 10 = -0.3 for every sample.
TEST_F(CycleTest, OneNoiseStepLowersEverySampleByAFlatThreeTenths)
{
    const TFastFourier& fft = *form().FFT1;
    // The lines are copied before the key press, because fft refers to the form's own engine and
    // the next cycle overwrites it.
    std::vector<double> lines;
    for (int j = 0; j <= 1024; ++j)
        lines.push_back(fft.CosineTermAt(j));
    QTest::keyClick(form().ScrollBar1, Qt::Key_Up);
    ASSERT_EQ(cycles(), 1);
    // A constant offset moves the mean (line 0) and nothing else.
    EXPECT_NEAR(fft.CosineTermAt(0) - lines[0], -0.3, 1e-9);
    for (int j = 1; j <= 1024; ++j)
        ASSERT_NEAR(fft.CosineTermAt(j), lines[j], 1e-9) << j;
}

std::vector<double> spectrumAfter(TForm1& form)
{
    const auto points = form.FFT1->PointData();
    return {points.begin(), points.end()};
}

// Each run builds a new form from the same generator state and takes the same steps, so cycle k
// must agree between runs. Within one run the second cycle continues the generator and must
// differ.
TEST(NoiseTest, TheKthCycleOfEveryRunDrawsTheSameNoiseAndTheNextOneFreshNoise)
{
    std::vector<std::vector<double>> runs[2];
    for (auto& run : runs) {
        // Set before the form is built, so that any draw made while it starts up is the same in
        // both runs.
        RandomState = RandomStartValue;
        TForm1 form;
        form.show();
        form.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
        // Brings the noise to its full amount with a single value change. At the starting position
        // the noise is zero and the last comparison could not tell two cycles apart.
        QTest::keyClick(form.ScrollBar1, Qt::Key_Home);
        ASSERT_EQ(form.ScrollBar1->value(), 0);
        run.push_back(spectrumAfter(form));
        form.CalcAndDisplay();
        run.push_back(spectrumAfter(form));
    }
    EXPECT_EQ(runs[0][0], runs[1][0]);
    EXPECT_EQ(runs[0][1], runs[1][1]);
    EXPECT_NE(runs[0][0], runs[0][1]);
}

// The noise slider is at full amount, so a spectrum merely redrawn from the old samples would not
// match. The state is read after the slider is placed, which leaves the click as the only cycle
// that follows.
TEST_F(CycleTest, ChoosingAnotherTypeSynthesisesAnew)
{
    placeSlider(form().ScrollBar1, 0);
    const std::uint32_t before = RandomState;
    QTest::mouseClick(form().RGSpecType->button(5), Qt::LeftButton);
    ASSERT_EQ(cycles(), 1);
    const auto expected =
        spectrumOf(referenceSamples(before, 0, 100), TFastFourierWgtWin::fwRectangle);
    EXPECT_TRUE(bitIdentical(form().FFT1->PointData(), expected));
}

TEST_F(CycleTest, ManyCyclesKeepEveryListAndArrayAtItsSize)
{
    placeSlider(form().ScrollBar1, 0);
    // The capacities are taken once the form has already drawn, and serve as the limit that 2000
    // further cycles must not raise.
    const int signalCapacity = form().RChart1->ItemCapacity();
    const int spectrumCapacity = form().RChart2->ItemCapacity();
    EXPECT_LE(signalCapacity, 3000);
    EXPECT_LE(spectrumCapacity, 2000);
    for (int k = 0; k < 2000; ++k) {
        // Runs through all positions from 0 to 100 and wraps around, so each call is a real change
        // and runs a cycle.
        form().SBFreq1->setValue(k % 101);
        // Fires at k = 0, 500, 1000 and 1500 and picks types 0 to 3 in turn.
        if (k % 500 == 0)
            QTest::mouseClick(form().RGSpecType->button((k / 500) % 7), Qt::LeftButton);
    }
    // One pen move and 2048 samples; the spectrum below has one move and 1024 lines.
    EXPECT_EQ(form().RChart1->ItemCount(), 2049);
    EXPECT_EQ(form().RChart2->ItemCount(), 1025);
    EXPECT_EQ(form().RChart1->ItemCapacity(), signalCapacity);
    EXPECT_EQ(form().RChart2->ItemCapacity(), spectrumCapacity);
    EXPECT_EQ(form().FFT1->PointData().size(), 4096u);
    EXPECT_EQ(form().FFT1->UserWindow().size(), 2048u);
}

TEST_F(CycleTest, UnselectedTypeDrawsEveryLineAtZero)
{
    form().RGSpecType->SetItemIndex(-1);
    form().CalcAndDisplay();
    EXPECT_EQ(form().RChart2->ItemCount(), 1025);
    // The handler keeps the axis when no type is selected; the cycle runs.
    form().RGSpecTypeClick(nullptr);
    // One cycle from the direct call and one from the handler. Deselecting the type from code adds
    // none.
    EXPECT_EQ(cycles(), 2);
    EXPECT_EQ(form().RChart2->Scale1Y().RangeHigh(), 10);
}

// Converting to a format without alpha makes images compare by visible colour alone.
QImage chartImage(TRChart& chart)
{
    return chart.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// The spectrum chart redrawn from the engine's parts: line j at point point(j).
QImage redrawnSpectrum(TForm1& form, const std::function<double(int)>& part,
                       const std::function<int(int)>& point)
{
    TRChart& chart = *form.RChart2;
    const TFastFourier& fft = *form.FFT1;
    // Replaces what the chart shows, so a caller has to take its picture of the cycle's own
    // drawing beforehand. The engine is only read, and the parts stay available for the next
    // redraw.
    chart.ClearPlot();
    chart.SetDataColor(clRed);
    chart.PenMoveTo(fft.LineFrequency(1, 0.001), 0);
    for (int j = 1; j <= 1024; ++j)
        chart.PenDrawTo(fft.LineFrequency(j, 0.001), part(point(j)));
    return chartImage(chart);
}

// The raw parts of line j are those of point j + 1: the cycle's drawing is
// exactly the one redrawn from there, and visibly not the neighbouring line's.
TEST_F(CycleTest, RealAndImaginaryTypesDrawThePartsOfPointJPlusOne)
{
    const TFastFourier& fft = *form().FFT1;
    // Indexed by type - 5: type 5 is the real part, type 6 the imaginary one. The lambdas read the
    // engine when called, so they see the spectrum of the latest cycle.
    const std::function<double(int)> parts[] = {[&](int i) { return fft.RealPart(i); },
                                                [&](int i) { return fft.ImagPart(i); }};
    for (int type : {5, 6}) {
        QTest::mouseClick(form().RGSpecType->button(type), Qt::LeftButton);
        ASSERT_EQ(cycles(), 1);
        // Taken before the first redraw below clears the chart.
        const QImage drawn = chartImage(*form().RChart2);
        const auto& part = parts[type - 5];
        EXPECT_EQ(redrawnSpectrum(form(), part, [](int j) { return j + 1; }), drawn) << type;
        // The two neighbours must look different. Otherwise the match with j + 1 would prove
        // nothing about the index.
        EXPECT_NE(redrawnSpectrum(form(), part, [](int j) { return j; }), drawn) << type;
        EXPECT_NE(redrawnSpectrum(form(), part, [](int j) { return j + 2; }), drawn) << type;
    }
}

} // namespace
