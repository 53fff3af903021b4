// The measurement panel's text from a measurement of a real transform, with
// no widget in sight: the window's name and figures, the table's rows for
// each state a component can be in, and the column templates.
#include "benchcore/testsignal.h"
#include "estimation/measurement.h"
#include "estimation/panelformat.h"
#include "tests/support/qstringprint.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Checks the panel's strings by running known input through a transform and a measurement, then
// comparing rows cell by cell. Most cases share a fixture: transform() leaves a finished spectrum
// in fft, update() reads it into measurement, and panelformat turns that into rows. The order
// matters, because update() measures whatever fft holds at that moment. The last two tests need no
// fixture, as they look at a fixed template and a pure number format.
constexpr int kPanelSize = 2048;

// fft holds the noise-free test signal with harmonic m, transformed under
// window (an ordinal).
class PanelFormat : public ::testing::Test
{
protected:
    // The size is set before the samples so that all kPanelSize of them have a place, and the
    // transform runs last, once window and samples are both in. Sample indices start at 1.
    void transform(int m, int window)
    {
        fft.SetSpectrumSize(kPanelSize);
        fft.SetWeightingWindow(static_cast<TFastFourierWgtWin>(window));
        for (int i = 1; i <= kPanelSize; ++i)
            fft.SetSampleReal(i, testsignal::sample(i, m, 0, 0));
        fft.RunForward();
    }

    // GoogleTest builds a fresh fixture for each test, so no spectrum or measurement carries over
    // from one test to the next.
    TFastFourier fft;
    Measurement measurement;
};

TEST_F(PanelFormat, NoWindowIsShownAsNoWeighting)
{
    transform(37, 0);
    // The index passed here is -1 although the engine was given ordinal 0; the name row must still
    // read as no weighting.
    measurement.update(fft, 37, -1);
    EXPECT_EQ(panelformat::figureRows(measurement).at(0),
              QStringList({"Window", "None (no weighting)"}));
}

TEST_F(PanelFormat, NamedWindowKeepsItsName)
{
    transform(37, 4);
    measurement.update(fft, 37, 4);
    EXPECT_EQ(panelformat::figureRows(measurement).at(0), QStringList({"Window", "Hamming"}));
}

TEST_F(PanelFormat, FiguresOfNoWeightingWithTheirUnits)
{
    transform(37, 0);
    measurement.update(fft, 37, 0);
    const QList<QStringList> rows = panelformat::figureRows(measurement);
    ASSERT_EQ(rows.size(), 3);
    // For equal weights the loss halfway between two lines is 20 log10(pi/2), which prints as 3.92
    // dB.
    EXPECT_EQ(rows[1], QStringList({"Coherent gain", "1.000", "Noise bandwidth", "1.000 lines",
                                    "Scalloping loss", "3.92 dB"}));
    EXPECT_EQ(rows[2], QStringList({"Highest side lobe", "-13.3 dB", "3 dB width", "0.886 lines",
                                    "6 dB width", "1.207 lines"}));
}

TEST_F(PanelFormat, WeightsWithoutFiguresSaySo)
{
    fft.SetSpectrumSize(kPanelSize);
    // Weights that sum to zero give no gain to divide by, so a single row with the reason replaces
    // the two rows of figures.
    std::ranges::fill(fft.UserWindow(), 0.0);
    fft.SetWeightingWindow(TFastFourierWgtWin::fwUserDef);
    measurement.update(fft, 37, 8);
    const QList<QStringList> rows = panelformat::figureRows(measurement);
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[1], QStringList({"Figures", "none: the weights are not finite or sum to zero"}));
}

TEST_F(PanelFormat, TableStartsWithItsHeaderAndHasARowPerComponent)
{
    transform(37, 2);
    measurement.update(fft, 37, 2);
    const QList<QStringList> rows = panelformat::tableRows(measurement, kPanelSize);
    // One header row and three component rows.
    ASSERT_EQ(rows.size(), 4);
    EXPECT_EQ(rows[0], QStringList({"Component", "True Hz", "Line", "Ampl.", "Est. Hz", "Line",
                                    "Ampl.", "Err. lines", "Err. %"}));
    EXPECT_EQ(rows[0], panelformat::tableTemplate().at(0));
}

TEST_F(PanelFormat, EstimatedRowGivesTruthEstimateAndSignedErrors)
{
    transform(37, 2);
    measurement.update(fft, 37, 2);
    const QStringList cells = panelformat::tableRows(measurement, kPanelSize).at(1);
    ASSERT_EQ(cells.size(), 9) << cells.join(" | ").toStdString();
    EXPECT_EQ(cells[0], QStringLiteral("cos 0.5i"));
    EXPECT_EQ(cells[1], QStringLiteral("79.577"));
    EXPECT_EQ(cells[2], QStringLiteral("162.97"));
    EXPECT_EQ(cells[3], QStringLiteral("10.000"));
    // Cells 7 and 8 are the errors in lines and in percent. Their digits depend on the estimate,
    // so just the leading sign is checked; even a zero error carries a plus.
    for (int c : {7, 8})
        EXPECT_TRUE(cells[c].startsWith('+') || cells[c].startsWith('-')) << cells[c].toStdString();
}

TEST_F(PanelFormat, AbsentVariableSineWhenTheHarmonicIsZero)
{
    // A sine of harmonic 0 is zero at every sample, so its row shrinks to the name and the reason.
    transform(0, 2);
    measurement.update(fft, 0, 2);
    EXPECT_EQ(panelformat::tableRows(measurement, kPanelSize).at(3),
              QStringList({"sin 0i", "absent (m = 0)"}));
}

TEST_F(PanelFormat, OverlapNamesTheOtherComponent)
{
    transform(50, 2);
    measurement.update(fft, 50, 2);
    const QList<QStringList> rows = panelformat::tableRows(measurement, kPanelSize);
    // The message sits in cell 4, where the estimate would begin, so the row ends after five cells
    // instead of nine.
    ASSERT_EQ(rows[1].size(), 5);
    EXPECT_EQ(rows[1][4], QStringLiteral("overlaps sin 0.5i: no estimate"));
    EXPECT_EQ(rows[3][4], QStringLiteral("overlaps cos 0.5i: no estimate"));
}

TEST_F(PanelFormat, SilentSpectrumHasNoPeakToMeasure)
{
    fft.SetSpectrumSize(kPanelSize);
    fft.RunForward();
    measurement.update(fft, 37, 0);
    const QStringList cells = panelformat::tableRows(measurement, kPanelSize).at(1);
    ASSERT_EQ(cells.size(), 5);
    EXPECT_EQ(cells[4], QStringLiteral("no peak to measure"));
}

TEST(PanelFormatTemplate, FiguresTemplateHoldsTheWidestTexts)
{
    const QList<QStringList>& rows = panelformat::figuresTemplate();
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].at(0), QStringLiteral("Highest side lobe"));
    // Figure rows alternate label and value, so cell 3 is the second value.
    EXPECT_EQ(rows[1].at(3), QStringLiteral("beyond N/2"));
}

} // namespace

// An error that rounds to zero must not print as "-0.000": the sign follows
// the printed digits.
TEST(PanelFormatSignedFixed, SignFollowsThePrintedDigits)
{
    struct Case
    {
        double value;
        int decimals;
        const char* text;
    };
    // The pairs sit on both sides of a rounding limit: -0.0004 to two decimals prints as zero and
    // takes a plus, while -0.0006 to three rounds to -0.001 and keeps its minus. At one decimal,
    // -0.049 and -0.051 part in the same way.
    const Case cases[] = {
        {0.0, 3, "+0.000"},    {-0.0, 3, "+0.000"},   {-0.0002, 3, "+0.000"},
        {0.0002, 3, "+0.000"}, {-0.0004, 2, "+0.00"}, {-0.0006, 3, "-0.001"},
        {0.0006, 3, "+0.001"}, {-1.25, 2, "-1.25"},   {12.5, 1, "+12.5"},
        {-0.049, 1, "+0.0"},   {-0.051, 1, "-0.1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(panelformat::signedFixed(c.value, c.decimals), QString::fromLatin1(c.text));
    }
}
