// The cursor read-outs of the window's charts: their texts, and that
// hovering runs no cycle.
#include "benchcore/readoutformat.h"
#include "benchcore/testsignal.h"
#include "tests/frmfft/formfixture.h"
#include "tests/support/namedcase.h"
#include "tests/support/nonfinite.h"
#include "tests/support/qstringprint.h"

#include <cmath>
#include <limits>
#include <ostream>
#include <string>

namespace {

using testsupport::PrintTo;

using testsupport::kInf;
using testsupport::kNaN;

// One row of the formatting table: a value and the exact text it must give. GoogleTest allows only
// letters, digits and underscores in a case's name and needs each name to be unique in the suite.
struct SignificantCase
{
    const char* name;
    double value;
    const char* text;
};

class Significant : public testing::TestWithParam<SignificantCase>
{
};

TEST_P(Significant, FourSignificantDigits)
{
    EXPECT_EQ(readout::significant(GetParam().value), QString::fromLatin1(GetParam().text));
}

// The notation follows the rounded value, not the raw one: 9.99961 becomes 10.00 with one decimal
// fewer, 0.00099996 rounds up into plain notation as 0.001000, and 9999.6 rounds up into exponent
// form as 1.000e+04. Plain notation thus covers magnitudes from 0.001 to below 10000 after
// rounding. Zero is the exception to four digits and loses its sign.
INSTANTIATE_TEST_SUITE_P(
    Table, Significant,
    testing::Values(SignificantCase{"Zero", 0.0, "0"}, SignificantCase{"NegativeZero", -0.0, "0"},
                    SignificantCase{"Units", 9.98437, "9.984"},
                    SignificantCase{"Tens", 79.58984375, "79.59"},
                    SignificantCase{"NegativeTens", -12.3456, "-12.35"},
                    SignificantCase{"TrailingZerosKept", 2.5, "2.500"},
                    SignificantCase{"Thousands", 1234.4, "1234"},
                    SignificantCase{"RoundsUpADecade", 9.99961, "10.00"},
                    SignificantCase{"Thousandth", 0.001, "0.001000"},
                    SignificantCase{"RoundsUpToAThousandth", 0.00099996, "0.001000"},
                    SignificantCase{"BelowAThousandth", 2.3449e-5, "2.345e-05"},
                    SignificantCase{"NegativeBelowAThousandth", -0.000999, "-9.990e-04"},
                    SignificantCase{"TenThousand", 9999.6, "1.000e+04"},
                    SignificantCase{"Large", 25612.0, "2.561e+04"},
                    SignificantCase{"Tiny", 1e-300, "1.000e-300"},
                    SignificantCase{"NaN", kNaN, "NaN"}, SignificantCase{"Infinity", kInf, "inf"},
                    SignificantCase{"MinusInfinity", -kInf, "-inf"}),
    testsupport::CaseName());

TEST(ReadoutText, InputAndSpectrumFields)
{
    EXPECT_EQ(readout::inputText(163, 12.3456, true), QStringLiteral("n = 163   x = 12.35"));
    EXPECT_EQ(readout::inputText(2048, -0.0001234, true),
              QStringLiteral("n = 2048   x = -1.234e-04"));
    EXPECT_EQ(readout::spectrumText(163, 79.58984375, 9.98437, true),
              QStringLiteral("line 163   79.59 Hz   9.984"));
    EXPECT_EQ(readout::spectrumText(1, 0.48828125, 2.3449e-5, true),
              QStringLiteral("line 1   0.4883 Hz   2.345e-05"));
}

TEST(ReadoutText, ValuesALogarithmicAxisCannotShow)
{
    // With false as the second argument the note follows the number, even for the positive 1e-101.
    // NaN stays bare, and with true a zero has no note.
    EXPECT_EQ(readout::value(0.0, false), QStringLiteral("0 (below log axis)"));
    EXPECT_EQ(readout::value(-3.25, false), QStringLiteral("-3.250 (below log axis)"));
    EXPECT_EQ(readout::value(1e-101, false), QStringLiteral("1.000e-101 (below log axis)"));
    EXPECT_EQ(readout::value(kNaN, false), QStringLiteral("NaN"));
    EXPECT_EQ(readout::value(0.0, true), QStringLiteral("0"));
    EXPECT_EQ(readout::spectrumText(5, 2.44140625, 0.0, false),
              QStringLiteral("line 5   2.441 Hz   0 (below log axis)"));
}

TEST(ReadoutText, LineAtAFrequency)
{
    // Lines are 1 / (2048 * 0.001) = 0.48828125 Hz apart, so 79.58984375 Hz is 163 spacings.
    EXPECT_EQ(readout::lineAt(79.58984375, 2048, 0.001), 163);
    EXPECT_EQ(readout::lineAt(500.0, 2048, 0.001), 1024);
    EXPECT_EQ(readout::lineAt(0.48828125, 2048, 0.001), 1);
    EXPECT_EQ(readout::lineAt(0.1, 2048, 0.001), 0);
    // Converting NaN or an out-of-range double to an integer is undefined in C++, so such input
    // has to give a definite 0.
    for (double bad : {kNaN, kInf, -1.0, 1e300})
        EXPECT_EQ(readout::lineAt(bad, 2048, 0.001), 0) << bad;
}

// The charts' plot areas start at column 60 and row 20 and are 361 columns
// wide: the input's X 0..500 gives 0.72 columns per sample, the spectrum's
// 0..200 Hz gives 1.8 columns per hertz, 0.87890625 per line.
class FormReadout : public FormFixture
{
protected:
    // 361 columns span 360 steps, hence 360 / 500 = 0.72. Sample 475 lies at 342 and gives column
    // 402. Neighbouring samples can share a column, so the tests use samples that are the nearest
    // to their rounded column.
    static QPoint inputColumnOf(int sample) { return {60 + int(std::lround(sample * 0.72)), 100}; }
    static QPoint spectrumColumnOf(int line)
    {
        return {60 + int(std::lround(line * 0.87890625)), 100};
    }

    // Pending events are handled before returning, so a caller can read CursorText() straight
    // away.
    static void hover(TRChart* chart, QPoint p)
    {
        QTest::mouseMove(chart, p);
        QCoreApplication::processEvents();
    }

    // With no noise (the form starts with the noise slider at the bottom),
    // sample i is the signal's formula alone.
    QString expectedInput(int sample)
    {
        // The slider runs against m: position 93 gives m = 7.
        const int m = 100 - form().SBFreq1->value();
        return readout::inputText(sample, testsignal::sample(sample, m, 0, 0), true);
    }

    // Reads the form's current transform and selected type, so call it after the cycle whose
    // result is expected. The type index must be valid; with nothing selected it would be -1 and
    // index outside SpecTypes.
    QString expectedSpectrum(int line)
    {
        const TFastFourier& fft = *form().FFT1;
        const int t = form().RGSpecType->ItemIndex();
        return readout::spectrumText(line, line / 2.048, SpecTypes[t].ReadOut(fft, line), true);
    }
};

TEST_F(FormReadout, BothChartsReadOnAtStart)
{
    EXPECT_TRUE(form().RChart1->CursorReadout());
    EXPECT_TRUE(form().RChart2->CursorReadout());
}

TEST_F(FormReadout, InputChartShowsSampleAndValue)
{
    ASSERT_EQ(form().ScrollBar1->value(), 100);
    placeSlider(form().SBFreq1, 93);
    for (int sample : {1, 100, 125, 475}) {
        hover(form().RChart1, inputColumnOf(sample));
        EXPECT_EQ(form().RChart1->CursorText(), expectedInput(sample)) << sample;
        // expectedInput() uses the same formatter as the program, so this literal prefix pins the
        // label independently.
        EXPECT_TRUE(
            form().RChart1->CursorText().startsWith(QStringLiteral("n = %1   x = ").arg(sample)));
    }
}

// Near the left end the curve's opening pen move at sample 0 is not marked.
TEST_F(FormReadout, InputChartSkipsThePenMove)
{
    // Column 60 is exactly sample 0, while sample 1 lies 0.72 columns to the right.
    hover(form().RChart1, {60, 100});
    EXPECT_EQ(form().RChart1->CursorText(), expectedInput(1));
}

TEST_F(FormReadout, SpectrumChartShowsLineFrequencyAndValue)
{
    placeSlider(form().SBFreq1, 60);
    for (int t : {0, 1, 3}) {
        QTest::mouseClick(form().RGSpecType->button(t), Qt::LeftButton);
        for (int line : {1, 100, 163, 228}) {
            hover(form().RChart2, spectrumColumnOf(line));
            EXPECT_EQ(form().RChart2->CursorText(), expectedSpectrum(line))
                << "type " << t << ", line " << line;
        }
    }
    hover(form().RChart2, spectrumColumnOf(163));
    EXPECT_TRUE(form().RChart2->CursorText().startsWith(QStringLiteral("line 163   79.59 Hz   ")));
}

// Line 1's value, not the pen move's 0 at the same frequency.
TEST_F(FormReadout, SpectrumChartSkipsThePenMove)
{
    hover(form().RChart2, {60, 100});
    EXPECT_EQ(form().RChart2->CursorText(), expectedSpectrum(1));
    EXPECT_NE(form().FFT1->MagnitudeAt(1), 0.0);
}

TEST_F(FormReadout, HoveringRunsNoCycle)
{
    // The count so far is dropped, so that the check for 0 below concerns the hovers alone.
    cycles();
    const int inputItems = form().RChart1->ItemCount();
    const int spectrumItems = form().RChart2->ItemCount();
    for (int k = 0; k < 40; ++k) {
        // The sweep runs from column 60 to 411 and row 30 to 186, across nearly the whole plot
        // width.
        hover(form().RChart1, {60 + 9 * k, 30 + 4 * k});
        hover(form().RChart2, {60 + 9 * k, 30 + 4 * k});
    }
    // This point is left of and above the plot area, so moving off the curve is covered too.
    hover(form().RChart1, {5, 5});
    EXPECT_EQ(cycles(), 0);
    EXPECT_EQ(form().RChart1->ItemCount(), inputItems);
    EXPECT_EQ(form().RChart2->ItemCount(), spectrumItems);
}

// A cycle started by a slider updates the read-out under a mouse that has
// not moved.
TEST_F(FormReadout, FollowsTheNextCycle)
{
    hover(form().RChart2, spectrumColumnOf(40));
    const QString spectrumBefore = form().RChart2->CursorText();
    // m = 12 puts the variable sine at line 39.1.
    placeSlider(form().SBFreq1, 88);
    EXPECT_EQ(form().RChart2->CursorText(), expectedSpectrum(40));
    // Without this check, a cycle that left the value unchanged would let a stale text pass.
    EXPECT_NE(form().RChart2->CursorText(), spectrumBefore);

    hover(form().RChart1, inputColumnOf(300));
    const QString inputBefore = form().RChart1->CursorText();
    placeSlider(form().SBFreq1, 80);
    EXPECT_EQ(form().RChart1->CursorText(), expectedInput(300));
    EXPECT_NE(form().RChart1->CursorText(), inputBefore);
}

// With no spectrum type selected every line is drawn at 0, which the
// logarithmic axis cannot show.
TEST_F(FormReadout, ZeroOnTheLogarithmicAxis)
{
    QTest::mouseClick(form().CBLogY, Qt::LeftButton);
    ASSERT_TRUE(form().RChart2->Scale1Y().Logarithmic());
    // The type is cleared before the explicit cycle, which then redraws the lines at 0 for the
    // hover to find.
    form().RGSpecType->SetItemIndex(-1);
    form().CalcAndDisplay();
    hover(form().RChart2, spectrumColumnOf(100));
    EXPECT_EQ(form().RChart2->CursorText(),
              QStringLiteral("line 100   48.83 Hz   0 (below log axis)"));
}

} // namespace
