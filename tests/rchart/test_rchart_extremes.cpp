// The chart under settings far from the window's own: huge offsets, margins
// and shadows, ranges a few doubles wide, non-finite items, long lists.
#include "rchart/lineclipper.h"
#include "rchart/rchart.h"

#include "tests/rchart/chartpixels.h"
#include "tests/support/namedcase.h"
#include "tests/support/nonfinite.h"

#include <QImage>

#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <cmath>
#include <limits>
#include <ostream>
#include <string>

namespace {

using testsupport::PrintTo;

using testsupport::kInf;
using testsupport::kNaN;
constexpr double kDenormMin = std::numeric_limits<double>::denorm_min();

// The window's chart geometry: plot area columns 60..420, rows 20..199.
using chartpixels::kBottom;
using chartpixels::kLeft;
using chartpixels::kRight;
using chartpixels::kTop;

QImage render(TRChart& chart)
{
    return chart.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

bool isColor(const QImage& img, int x, int y, TColor c)
{
    return img.pixel(x, y) == toQColor(c).rgb();
}

// Ticks ascending, distinct and within the range, as every division promises.
void expectSoundTicks(const QList<double>& ticks, double low, double high)
{
    for (qsizetype i = 0; i < ticks.size(); ++i) {
        EXPECT_GE(ticks[i], low) << "tick " << i;
        EXPECT_LE(ticks[i], high) << "tick " << i;
        if (i > 0) {
            EXPECT_GT(ticks[i], ticks[i - 1]) << "tick " << i;
        }
    }
}

struct FarCaptionCase
{
    const char* name;
    int posX, posY;
    TRChart::TCaptionAlignment align;
    TRChart::TCaptionAnchorHoriz anchorH;
    TRChart::TCaptionAnchorVert anchorV;
};

class CaptionFarAway : public testing::TestWithParam<FarCaptionCase>
{
};

// An offset at the ends of int puts the caption out of sight; nothing about
// the chart changes, and no position wraps round into view.
TEST_P(CaptionFarAway, LeavesTheChartAsWithoutCaption)
{
    const FarCaptionCase& c = GetParam();
    TRChart chart;
    chart.resize(441, 240);
    chart.SetCaptionAlignment(c.align);
    chart.SetCaptionAnchorHoriz(c.anchorH);
    chart.SetCaptionAnchorVert(c.anchorV);
    chart.SetCaptionPosX(c.posX);
    chart.SetCaptionPosY(c.posY);
    const QImage without = render(chart);
    chart.SetCaption(QStringLiteral("Input Signal"));
    EXPECT_EQ(render(chart), without);
    EXPECT_EQ(chart.CaptionPosX(), c.posX);
    EXPECT_EQ(chart.CaptionPosY(), c.posY);
}

INSTANTIATE_TEST_SUITE_P(
    Table, CaptionFarAway,
    testing::Values(
        FarCaptionCase{"MaxXRightOfWidget", INT_MAX, 0, taLeftJustify, cahRight, cavTop},
        FarCaptionCase{"MaxXChartRight", INT_MAX, -16, taRightJustify, cahChartRight, cavChartTop},
        FarCaptionCase{"MinXCentred", INT_MIN, 0, taCenter, cahLeft, cavTop},
        FarCaptionCase{"MinXRightJustified", INT_MIN, 0, taRightJustify, cahChartLeft, cavTop},
        FarCaptionCase{"MaxYBottom", 0, INT_MAX, taLeftJustify, cahLeft, cavBottom},
        FarCaptionCase{"MinYChartBottom", 0, INT_MIN, taLeftJustify, cahLeft, cavChartBottom}),
    testsupport::CaseName());

struct MarginCase
{
    const char* name;
    int width, height;
    int left, top, right, bottom;
};

class HugeMargins : public testing::TestWithParam<MarginCase>
{
};

// Margins beyond the widget leave an empty plot area whose corners stay
// within one pixel of the widget, and the chart paints in its wind colour.
TEST_P(HugeMargins, EmptyPlotAreaNearTheWidget)
{
    const MarginCase& c = GetParam();
    TRChart chart;
    chart.resize(c.width, c.height);
    chart.SetMarginLeft(c.left);
    chart.SetMarginTop(c.top);
    chart.SetMarginRight(c.right);
    chart.SetMarginBottom(c.bottom);
    chart.PenMoveTo(0, 0);
    chart.PenDrawTo(1, 1);
    const QRect plot = chart.PlotRect();
    EXPECT_TRUE(plot.isEmpty());
    const QRect near = chart.rect().adjusted(-1, -1, 1, 1);
    EXPECT_TRUE(near.contains(plot.topLeft())) << plot.left() << "," << plot.top();
    EXPECT_TRUE(near.contains(plot.bottomRight())) << plot.right() << "," << plot.bottom();
    EXPECT_EQ(chart.MarginLeft(), c.left);
    const QImage img = render(chart);
    if (!img.isNull()) {
        EXPECT_TRUE(isColor(img, c.width / 2, c.height / 2, clBtnFace))
            << std::hex << img.pixel(c.width / 2, c.height / 2);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, HugeMargins,
    testing::Values(MarginCase{"LeftMaxOnZeroWidth", 0, 0, INT_MAX, 20, 1, 40},
                    MarginCase{"LeftMaxOnWindowSize", 441, 240, INT_MAX, 20, 1, 40},
                    MarginCase{"RightMax", 441, 240, 60, 20, INT_MAX, 40},
                    MarginCase{"AllMax", 441, 240, INT_MAX, INT_MAX, INT_MAX, INT_MAX},
                    MarginCase{"TopAndBottomMax", 100, 50, 0, INT_MAX, 0, INT_MAX}),
    testsupport::CaseName());

// A shadow wider than the widget lies wholly beyond it: what shows is the
// chart without a shadow.
TEST(ChartExtremes, ShadowWiderThanTheWidgetIsOutOfSight)
{
    TRChart chart;
    chart.resize(441, 240);
    const QImage plain = render(chart);
    for (int width : {441, 100000, INT_MAX}) {
        chart.SetShadowWidth(width);
        EXPECT_EQ(render(chart), plain) << width;
        EXPECT_EQ(chart.ShadowWidth(), width);
    }
}

struct NarrowCase
{
    const char* name;
    double low, high;
    bool log;
    int minTicks;
};

class NarrowRange : public testing::TestWithParam<NarrowCase>
{
};

TEST_P(NarrowRange, TicksAscendDistinctWithinRange)
{
    const NarrowCase& c = GetParam();
    ScaleDivision::Params p;
    p.low = c.low;
    p.high = c.high;
    p.logarithmic = c.log;
    p.minTicks = c.minTicks;
    p.minorTicks = true;
    for (double lengthPx : {0.0, 179.0, 360.0}) {
        p.lengthPx = lengthPx;
        p.minGapPx = 30;
        const ScaleDivision d = ScaleDivision::compute(p);
        EXPECT_FALSE(d.majorTicks().isEmpty());
        expectSoundTicks(d.majorTicks(), c.low, c.high);
        expectSoundTicks(d.minorTicks(), c.low, c.high);
        EXPECT_EQ(d.labels().size(), d.majorTicks().size());
    }
}

// A chart with the range paints its ticks and its curve where they belong:
// the low end on the bottom row, the high end on the top row.
TEST_P(NarrowRange, ChartMapsBothEndsOntoThePlotArea)
{
    const NarrowCase& c = GetParam();
    TRChart chart;
    chart.resize(441, 240);
    TRScale& y = chart.Scale1Y();
    y.SetMinRange(kDenormMin);
    y.SetRangeHigh(c.high);
    y.SetRangeLow(c.low);
    y.SetLogarithmic(c.log);
    y.SetMinTicks(c.minTicks);
    ASSERT_EQ(y.RangeLow(), c.low);
    ASSERT_EQ(y.RangeHigh(), c.high);
    ASSERT_EQ(y.Logarithmic(), c.log);
    expectSoundTicks(y.division().majorTicks(), c.low, c.high);
    chart.SetDataColor(clRed);
    chart.PenMoveTo(0, c.low);
    chart.PenDrawTo(1, c.low);
    chart.PenMoveTo(0, c.high);
    chart.PenDrawTo(1, c.high);
    const QImage img = render(chart);
    EXPECT_TRUE(isColor(img, 240, kBottom, clRed));
    EXPECT_TRUE(isColor(img, 240, kTop, clRed));
    EXPECT_FALSE(isColor(img, 240, (kTop + kBottom) / 2, clRed));
}

INSTANTIATE_TEST_SUITE_P(
    Table, NarrowRange,
    testing::Values(
        NarrowCase{"OneUlpAtOne", 1, std::nextafter(1.0, 2.0), false, 50},
        NarrowCase{"TwoUlpsAtOne", 1, std::nextafter(std::nextafter(1.0, 2.0), 2.0), false, 50},
        NarrowCase{"LogOneUlpAt1e15", 1e15, 1e15 + 0.125, true, 3},
        NarrowCase{"LogOneUlpAt1e15ManyTicks", 1e15, 1e15 + 0.125, true, 50},
        NarrowCase{"SmallestDenormal", 0, kDenormMin, false, 3},
        NarrowCase{"AroundZeroDenormals", -kDenormMin, kDenormMin, false, 50},
        NarrowCase{"OneUlpAt1e300", 1e300, std::nextafter(1e300, 2e300), false, 50},
        NarrowCase{"LogOneUlpAtTinyPower", 1e-90, std::nextafter(1e-90, 1.0), true, 50}),
    testsupport::CaseName());

struct MinRangeCase
{
    const char* name;
    double low, high;
    bool log;
    double minRange;
};

class MinRangeAtTheEdge : public testing::TestWithParam<MinRangeCase>
{
};

// After SetMinRange either the value is taken and the span holds it, or
// nothing changed at all.
TEST_P(MinRangeAtTheEdge, TakenWithItsSpanOrRefused)
{
    const MinRangeCase& c = GetParam();
    TRScale s;
    s.SetRangeHigh(c.high);
    s.SetRangeLow(c.low);
    s.SetLogarithmic(c.log);
    ASSERT_EQ(s.RangeLow(), c.low);
    ASSERT_EQ(s.RangeHigh(), c.high);
    const double before = s.MinRange();
    s.SetMinRange(c.minRange);
    if (s.MinRange() == c.minRange) {
        EXPECT_GE(s.RangeHigh() - s.RangeLow(), c.minRange);
        EXPECT_EQ(s.Logarithmic(), c.log);
        if (c.log) {
            EXPECT_GT(s.RangeLow(), 0.0);
        }
    } else {
        EXPECT_EQ(s.MinRange(), before);
        EXPECT_EQ(s.RangeLow(), c.low);
        EXPECT_EQ(s.RangeHigh(), c.high);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, MinRangeAtTheEdge,
    testing::Values(MinRangeCase{"MaxFromLow1e308", 1e308, 1.7e308, false, DBL_MAX},
                    MinRangeCase{"MaxFromZero", 0, 1, false, DBL_MAX},
                    MinRangeCase{"MaxFromNegative", -1e308, -1e307, false, DBL_MAX},
                    MinRangeCase{"LogMaxFromLow1e308", 1e308, 1.7e308, true, DBL_MAX},
                    MinRangeCase{"LogWideFromLow1e300", 1e300, 1e301, true, 1e308},
                    MinRangeCase{"RoundsDownAt20", 20, 20.5, false, 1e-10 + 1.0}),
    testsupport::CaseName());

// An end so far up that low + MinRange is no longer a double moves the other
// end down instead; the span still holds MinRange.
TEST(ChartExtremes, MinRangeWidensDownwardsNearTheTopOfDoubles)
{
    TRScale s;
    s.SetRangeHigh(1.7e308);
    s.SetRangeLow(1e308);
    s.SetMinRange(DBL_MAX);
    EXPECT_EQ(s.MinRange(), DBL_MAX);
    EXPECT_EQ(s.RangeHigh(), 1.7e308);
    EXPECT_GE(s.RangeHigh() - s.RangeLow(), DBL_MAX);
}

// New ends that need rounding keep the span at MinRange or above.
TEST(ChartExtremes, PushedEndsKeepTheSpan)
{
    for (double v : {20.0, 0.1, 1e5, -7.3, 123456.789}) {
        TRScale s;
        s.SetRangeLow(v);
        EXPECT_GE(s.RangeHigh() - s.RangeLow(), s.MinRange()) << v;
        TRScale t;
        t.SetRangeLow(-1e9);
        t.SetRangeHigh(v);
        t.SetRangeLow(v + 1);
        EXPECT_GE(t.RangeHigh() - t.RangeLow(), t.MinRange()) << v;
    }
}

struct ExtremeLabelCase
{
    const char* name;
    double low, high;
    bool log;
    int decPlaces;
    QStringList labels;
};

class WideLabels : public testing::TestWithParam<ExtremeLabelCase>
{
};

TEST_P(WideLabels, SwitchToScientificForm)
{
    const ExtremeLabelCase& c = GetParam();
    ScaleDivision::Params p;
    p.low = c.low;
    p.high = c.high;
    p.logarithmic = c.log;
    p.decPlaces = c.decPlaces;
    EXPECT_EQ(ScaleDivision::compute(p).labels().join(u' ').toStdString(),
              c.labels.join(u' ').toStdString());
}

// Without a pixel length MinTicks 3 decides: the coarsest step giving three ticks.
INSTANTIATE_TEST_SUITE_P(
    Table, WideLabels,
    testing::Values(
        ExtremeLabelCase{"ZeroTo1e30", 0, 1e30, false, -2, {"0", "5e+29", "1e+30"}},
        ExtremeLabelCase{"ZeroTo1e300", 0, 1e300, false, -2, {"0", "5e+299", "1e+300"}},
        ExtremeLabelCase{"Negative1e20", -1e20, 0, false, -2, {"-1e+20", "-5e+19", "0"}},
        ExtremeLabelCase{"FixedDecimalsKept", 0, 1e30, false, 2, {"0", "5.00e+29", "1.00e+30"}},
        ExtremeLabelCase{"TinySteps", 0, 1e-20, false, -2, {"0", "5e-21", "1e-20"}},
        ExtremeLabelCase{"LogHugeDecades", 1e-300, 1e300, true, -2, {"1e-200", "1e+00", "1e+200"}},
        ExtremeLabelCase{
            "StillFixedAt1e14", 0, 1e14, false, -2, {"0", "50000000000000", "100000000000000"}},
        ExtremeLabelCase{
            "StillFixedAtMillionth", 0, 2e-6, false, -2, {"0", "0.000001", "0.000002"}}),
    testsupport::CaseName());

// A labelled chart of 0..1e30 keeps every label inside the widget.
TEST(ChartExtremes, HugeValuesLabelWithinTheWidget)
{
    TRChart chart;
    chart.resize(441, 240);
    chart.Scale1X().SetRangeHigh(1e30);
    chart.Scale1Y().SetRangeHigh(1e300);
    for (const QString& label : chart.Scale1X().TickLabels() + chart.Scale1Y().TickLabels()) {
        EXPECT_LE(label.size(), 8) << label.toStdString();
    }
}

struct GapCase
{
    const char* name;
    bool log;
    double gapX, gapY;
};

class NonFiniteItem : public testing::TestWithParam<GapCase>
{
};

// X 0..500 (0.72 columns per unit), Y value 1 on row 56 (log 0.0001..10) or
// row 65 (linear -40..40 gives value 20; 1 is used on the log axis). The item
// at X 200 lifts the pen: neither neighbouring segment is drawn, the one
// after the next finite item is.
TEST_P(NonFiniteItem, LiftsThePen)
{
    const GapCase& c = GetParam();
    TRChart chart;
    chart.resize(441, 240);
    chart.Scale1X().SetRangeHigh(500);
    const double level = c.log ? 1.0 : 20.0;
    const int row = c.log ? 56 : 65;
    if (c.log) {
        chart.Scale1Y().SetRangeLow(0.0001);
        chart.Scale1Y().SetRangeHigh(10);
        chart.Scale1Y().SetLogarithmic(true);
    } else {
        chart.Scale1Y().SetRangeLow(-40);
        chart.Scale1Y().SetRangeHigh(40);
    }
    ASSERT_EQ(chart.Scale1Y().Logarithmic(), c.log);
    chart.SetDataColor(clRed);
    chart.PenMoveTo(100, level);
    chart.PenDrawTo(c.gapX, c.gapY);
    chart.PenDrawTo(300, level);
    chart.PenDrawTo(400, level);
    const QImage img = render(chart);
    for (int x = kLeft; x <= kRight; ++x) {
        const bool drawn = x >= 276 && x <= 348;
        for (int y = kTop; y <= kBottom; ++y) {
            ASSERT_EQ(isColor(img, x, y, clRed), drawn && y == row) << x << "," << y;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Table, NonFiniteItem,
                         testing::Values(GapCase{"LogNaNY", true, 200, kNaN},
                                         GapCase{"LogInfY", true, 200, kInf},
                                         GapCase{"LogMinusInfY", true, 200, -kInf},
                                         GapCase{"LogNaNX", true, kNaN, 1},
                                         GapCase{"LinearNaNY", false, 200, kNaN},
                                         GapCase{"LinearInfY", false, 200, kInf},
                                         GapCase{"LinearMinusInfY", false, 200, -kInf},
                                         GapCase{"LinearInfX", false, kInf, 20},
                                         GapCase{"LinearNaNBoth", false, kNaN, kNaN}),
                         testsupport::CaseName());

// A non-finite MoveTo lifts the pen just the same; the pen start (data 0, 0)
// never stands in for it.
TEST(ChartExtremes, NonFiniteMoveLiftsThePen)
{
    TRChart chart;
    chart.resize(441, 240);
    chart.Scale1X().SetRangeHigh(360);
    chart.Scale1Y().SetRangeHigh(179);
    chart.SetDataColor(clRed);
    chart.PenMoveTo(kNaN, 50);
    chart.PenDrawTo(100, 50);
    chart.PenDrawTo(200, 50);
    const QImage img = render(chart);
    EXPECT_FALSE(isColor(img, kLeft + 50, kBottom - 50, clRed));
    EXPECT_TRUE(isColor(img, kLeft + 150, kBottom - 50, clRed));
    EXPECT_FALSE(isColor(img, kLeft + 99, kBottom - 50, clRed));
}

// Appending costs amortised O(1) per item for any AllocSize: the capacity
// grows geometrically and stays a whole number of blocks.
TEST(ChartExtremes, AppendGrowsGeometricallyInWholeBlocks)
{
    for (int block : {1, 7, 1000}) {
        TRChart chart;
        chart.SetAllocSize(block);
        int growths = 0;
        int capacity = 0;
        for (int i = 0; i < 200000; ++i) {
            chart.PenDrawTo(i, i);
            if (chart.ItemCapacity() != capacity) {
                ASSERT_GE(chart.ItemCapacity(), capacity + capacity / 2) << block;
                capacity = chart.ItemCapacity();
                ++growths;
            }
            ASSERT_EQ(capacity % block, 0) << block;
        }
        EXPECT_LE(growths, 40) << block;
    }
}

struct ClipCase
{
    const char* name;
    double x1, y1, x2, y2;
    double ex1, ey1, ex2, ey2;
};

class ClipOnTheEdge : public testing::TestWithParam<ClipCase>
{
};

// The rectangle 0..100 x 0..50 is closed: a segment along an edge, entering
// from outside, keeps its part on the edge.
TEST_P(ClipOnTheEdge, KeepsThePartOnTheEdge)
{
    const ClipCase& c = GetParam();
    const LineClipper clipper(0, 0, 100, 50);
    double x1 = c.x1, y1 = c.y1, x2 = c.x2, y2 = c.y2;
    ASSERT_TRUE(clipper.clip(x1, y1, x2, y2));
    EXPECT_NEAR(x1, c.ex1, 1e-9);
    EXPECT_NEAR(y1, c.ey1, 1e-9);
    EXPECT_NEAR(x2, c.ex2, 1e-9);
    EXPECT_NEAR(y2, c.ey2, 1e-9);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ClipOnTheEdge,
    testing::Values(ClipCase{"BottomFromLeft", -20, 50, 40, 50, 0, 50, 40, 50},
                    ClipCase{"BottomFromRight", 130, 50, 40, 50, 100, 50, 40, 50},
                    ClipCase{"BottomAcross", -20, 50, 130, 50, 0, 50, 100, 50},
                    ClipCase{"TopFromLeft", -20, 0, 40, 0, 0, 0, 40, 0},
                    ClipCase{"LeftFromAbove", 0, -30, 0, 20, 0, 0, 0, 20},
                    ClipCase{"LeftFromBelow", 0, 80, 0, 20, 0, 50, 0, 20},
                    ClipCase{"RightAcross", 100, -30, 100, 80, 100, 0, 100, 50},
                    ClipCase{"CornerDiagonal", -10, 60, 10, 40, 0, 50, 10, 40}),
    testsupport::CaseName());

// On the chart: a horizontal line on the plot area's bottom edge, entering
// from left of it, shows along that edge.
TEST(ChartExtremes, LineOnTheBottomEdgeFromOutsideShows)
{
    TRChart chart;
    chart.resize(441, 240);
    chart.Scale1X().SetRangeHigh(360);
    chart.Scale1Y().SetRangeHigh(179);
    chart.SetDataColor(clRed);
    chart.PenMoveTo(-50, 0);
    chart.PenDrawTo(200, 0);
    const QImage img = render(chart);
    for (int x = kLeft; x <= kLeft + 200; ++x) {
        ASSERT_TRUE(isColor(img, x, kBottom, clRed)) << x;
    }
    EXPECT_FALSE(isColor(img, kLeft + 201, kBottom, clRed));
}

} // namespace
