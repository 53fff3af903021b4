// Per-column decimation draws the very pixels of the full drawing.
//
// Curves are drawn on a chart of 441 x 240 (361 plot columns) with and
// without decimation and the grabs compared pixel for pixel.
#include "rchart/rchart.h"
#include "tests/rchart/chartpixels.h"
#include "tests/support/namedcase.h"

#include <QImage>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <ostream>
#include <string>

namespace {

using testsupport::PrintTo;

// A reproducible noise in -1..1.
double noise(std::uint32_t& state)
{
    // Unsigned arithmetic wraps modulo 2^32, which is well defined, so the sequence is the same on
    // each platform.
    state = state * 1664525u + 1013904223u;
    // The upper 24 bits divided by 2^23 give 0 up to just under 2, so the result reaches -1 but
    // not 1.
    return double(state >> 8) / double(1u << 23) - 1.0;
}

enum class Shape { Noise, Sine, BeyondThePlot, EveryItemAnotherColour, FewPoints, GapsAndMoves };

// points must be at least 2, because fill() divides by points - 1.
struct DecimationCase
{
    const char* name;
    Shape shape;
    int points;
    bool logY;
};

void fill(TRChart& chart, const DecimationCase& c)
{
    // The fixed seed gives both charts identical items; otherwise their images could not be
    // compared.
    std::uint32_t state = 12345;
    const TColor colours[] = {clBlue, clRed, TColor(0x00A000), clBlack};
    for (int curve = 0; curve < 3; ++curve) {
        chart.SetDataColor(colours[curve]);
        chart.PenMoveTo(0, 50);
        for (int i = 0; i < c.points; ++i) {
            // Spreads the points over X 0 .. 360: 60000 points put about 166 on each plot column,
            // while 200 leave columns without any.
            const double x = 360.0 * i / (c.points - 1);
            double y = 60 + 20 * curve + 40 * noise(state);
            if (c.shape == Shape::Sine)
                y = 90 + 80 * std::sin(0.001 * i + curve);
            // Values run from -210 to 390 against an axis ending at 179, so lines cross the plot's
            // border.
            if (c.shape == Shape::BeyondThePlot)
                y = 90 + 300 * noise(state);
            if (c.shape == Shape::EveryItemAnotherColour)
                chart.SetDataColor(colours[i % 4]);
            // Multiples of 97 become gaps. Where i is also a multiple of 131, as at 0 and 12707,
            // the pen move itself goes to NaN.
            if (c.shape == Shape::GapsAndMoves && i % 97 == 0)
                y = std::numeric_limits<double>::quiet_NaN();
            if (c.shape == Shape::GapsAndMoves && i % 131 == 0)
                chart.PenMoveTo(x, y);
            else
                chart.PenDrawTo(x, y);
        }
    }
}

class ChartDecimation : public testing::TestWithParam<DecimationCase>
{
};

// Both charts get the same setup and items and differ only in the decimation switch, so a
// differing pixel comes from decimation.
TEST_P(ChartDecimation, SetsExactlyThePixelsOfTheFullDrawing)
{
    const DecimationCase& c = GetParam();
    TRChart full;
    TRChart merged;
    for (TRChart* chart : {&full, &merged}) {
        chart->resize(441, 240);
        chart->Scale1X().SetRangeHigh(360);
        // A logarithmic axis needs a positive low end, hence 1 instead of 0.
        chart->Scale1Y().SetRangeLow(c.logY ? 1 : 0);
        chart->Scale1Y().SetRangeHigh(179);
        chart->Scale1Y().SetLogarithmic(c.logY);
        fill(*chart, c);
    }
    merged.SetDecimation(true);
    EXPECT_TRUE(merged.Decimation());
    EXPECT_FALSE(full.Decimation());
    const QImage fullImage = full.grab().toImage();
    EXPECT_EQ(chartpixels::firstDifference(merged.grab().toImage(), fullImage), "");
    // Switching decimation off must bring back the full drawing from the same items, without
    // refilling the chart.
    merged.SetDecimation(false);
    EXPECT_EQ(chartpixels::firstDifference(merged.grab().toImage(), fullImage), "");
}

INSTANTIATE_TEST_SUITE_P(
    Table, ChartDecimation,
    testing::Values(DecimationCase{"DenseNoise", Shape::Noise, 60000, false},
                    DecimationCase{"DenseSine", Shape::Sine, 20000, false},
                    DecimationCase{"DenseNoiseOnLogY", Shape::Noise, 30000, true},
                    DecimationCase{"CutAtTheBorder", Shape::BeyondThePlot, 20000, false},
                    DecimationCase{"EveryItemAnotherColour", Shape::EveryItemAnotherColour, 20000,
                                   false},
                    DecimationCase{"GapsAndMoves", Shape::GapsAndMoves, 30000, false},
                    DecimationCase{"FewerPointsThanColumns", Shape::Noise, 200, false},
                    DecimationCase{"FewSinePoints", Shape::Sine, 50, false}),
    testsupport::CaseName());

} // namespace
