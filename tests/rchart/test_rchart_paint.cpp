// What a chart paints, read back from its own rendering.
//
// A chart of 441 x 240 pixels with margins 60, 20, 20, 40 has its plot area,
// frame included, in columns 60..420 and rows 20..199. The low end of an axis
// maps to the first pixel (column 60, row 199), the high end to the last
// (column 420, row 20), and positions round to the nearest pixel.
#include "rchart/rchart.h"

#include "tests/rchart/chartpixels.h"
#include "tests/support/namedcase.h"
#include "tests/support/nonfinite.h"

#include <QImage>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <ostream>
#include <string>

namespace {

using testsupport::PrintTo;

using chartpixels::kBottom;
using chartpixels::kLeft;
using chartpixels::kRight;
using chartpixels::kTop;
using testsupport::kInf;
using testsupport::kNaN;

QRgb rgbOf(TColor c)
{
    return toQColor(c).rgb();
}

class ChartImage : public testing::Test
{
protected:
    ChartImage() { chart.resize(441, 240); }

    // Unit chart: X 0..360 and Y 0..179, one data unit per pixel.
    void useUnitRanges()
    {
        chart.Scale1X().SetRangeHigh(360);
        chart.Scale1Y().SetRangeHigh(179);
    }

    void setRange(TRScale& s, double low, double high, bool log = false)
    {
        s.SetLogarithmic(false);
        s.SetRangeLow(low);
        s.SetRangeHigh(high);
        s.SetLogarithmic(log);
        ASSERT_EQ(s.Logarithmic(), log);
    }

    QImage render() { return chart.grab().toImage().convertToFormat(QImage::Format_RGB32); }

    static bool is(const QImage& img, int x, int y, TColor c)
    {
        return img.pixel(x, y) == rgbOf(c);
    }

    TRChart chart;
};

TEST_F(ChartImage, PlotAreaWithFrameInsideTheMargins)
{
    EXPECT_EQ(chart.PlotRect(), QRect(QPoint(kLeft, kTop), QPoint(kRight, kBottom)));
    useUnitRanges();
    const QImage img = render();
    for (QPoint p : {QPoint(kLeft, 100), QPoint(kRight, 100), QPoint(240, kTop),
                     QPoint(240, kBottom), QPoint(kLeft, kTop), QPoint(kRight, kBottom)})
        EXPECT_TRUE(is(img, p.x(), p.y(), clBlack)) << p.x() << "," << p.y();
    EXPECT_TRUE(is(img, 75, 30, clWhite));
    for (QPoint p : {QPoint(2, 120), QPoint(430, 120), QPoint(kLeft - 1, 100),
                     QPoint(240, kTop - 1), QPoint(240, 238), QPoint(kRight + 1, 100)})
        EXPECT_TRUE(is(img, p.x(), p.y(), clBtnFace)) << p.x() << "," << p.y();
}

// Unit chart: major ticks every 50 units, so grid columns 60 + 50k and grid
// rows 199 - 50k.
TEST_F(ChartImage, DottedSilverGridAtMajorTicks)
{
    useUnitRanges();
    const QImage img = render();
    int silver = 0;
    for (int y = kTop + 1; y < kBottom; ++y) {
        ASSERT_TRUE(is(img, 110, y, clSilver) || is(img, 110, y, clWhite)) << y;
        silver += is(img, 110, y, clSilver);
        EXPECT_FALSE(is(img, 110, y, clSilver) && is(img, 110, y + 1, clSilver)) << y;
        if (y != 149 && y != 99 && y != 49) {
            EXPECT_TRUE(is(img, 111, y, clWhite)) << y;
        }
    }
    EXPECT_GE(silver, (kBottom - kTop) / 4);
    int silverInRow = 0;
    for (int x = kLeft + 1; x < kRight; ++x)
        silverInRow += is(img, x, 149, clSilver);
    EXPECT_GE(silverInRow, (kRight - kLeft) / 4);
    EXPECT_LE(silverInRow, (kRight - kLeft) / 2 + 8);
}

TEST_F(ChartImage, GridStyles)
{
    useUnitRanges();
    chart.SetGridStyle(gsLines);
    QImage img = render();
    for (int y = kTop + 1; y < kBottom; ++y) {
        ASSERT_TRUE(is(img, 110, y, clSilver)) << y;
    }
    chart.SetGridStyle(gsNone);
    img = render();
    for (int y = kTop + 1; y < kBottom; ++y) {
        ASSERT_TRUE(is(img, 110, y, clWhite)) << y;
    }
}

struct RowCase
{
    const char* name;
    double low, high;
    bool log;
    double value;
    int row;
};

class ValueToRow : public ChartImage, public testing::WithParamInterface<RowCase>
{
};

// A horizontal red line at the value lands in exactly one row.
TEST_P(ValueToRow, HorizontalLineInExpectedRow)
{
    const RowCase& c = GetParam();
    setRange(chart.Scale1X(), 0, 500);
    setRange(chart.Scale1Y(), c.low, c.high, c.log);
    chart.SetDataColor(clRed);
    chart.PenMoveTo(0, c.value);
    chart.PenDrawTo(500, c.value);
    const QImage img = render();
    for (int x : {kLeft, 132, 240, kRight}) {
        EXPECT_TRUE(is(img, x, c.row, clRed)) << x;
    }
    if (c.row > kTop) {
        EXPECT_FALSE(is(img, 240, c.row - 1, clRed));
    }
    if (c.row < kBottom) {
        EXPECT_FALSE(is(img, 240, c.row + 1, clRed));
    }
}

// Linear -40..40: 179 / 80 = 2.2375 rows per unit. Logarithmic 0.0001..10:
// 179 / 5 = 35.8 rows per decade.
INSTANTIATE_TEST_SUITE_P(
    Table, ValueToRow,
    testing::Values(RowCase{"LinearLowEnd", -40, 40, false, -40, 199},
                    RowCase{"LinearHighEnd", -40, 40, false, 40, 20},
                    RowCase{"LinearZeroHalfwayGoesToLowerRow", -40, 40, false, 0, 110},
                    RowCase{"LinearPlus20", -40, 40, false, 20, 65},
                    RowCase{"LinearMinus20", -40, 40, false, -20, 154},
                    RowCase{"LinearQuarter", 0, 10, false, 2.5, 154},
                    RowCase{"LogLowEnd", 0.0001, 10, true, 0.0001, 199},
                    RowCase{"LogHighEnd", 0.0001, 10, true, 10, 20},
                    RowCase{"LogOne", 0.0001, 10, true, 1, 56},
                    RowCase{"LogThousandth", 0.0001, 10, true, 0.001, 163},
                    RowCase{"LogHundredth", 0.0001, 10, true, 0.01, 127},
                    RowCase{"LogSqrtTen", 0.0001, 10, true, std::sqrt(10.0), 38}),
    testsupport::CaseName());

struct ColumnCase
{
    double value;
    int column;
};

std::ostream& operator<<(std::ostream& os, const ColumnCase& c)
{
    return os << "X " << c.value << " in column " << c.column;
}

class ValueToColumn : public ChartImage, public testing::WithParamInterface<ColumnCase>
{
};

// X 0..500 over 360 columns: 0.72 columns per unit.
TEST_P(ValueToColumn, VerticalLineInExpectedColumn)
{
    const ColumnCase& c = GetParam();
    setRange(chart.Scale1X(), 0, 500);
    setRange(chart.Scale1Y(), -40, 40);
    chart.SetDataColor(clBlue);
    chart.PenMoveTo(c.value, -30);
    chart.PenDrawTo(c.value, 30);
    const QImage img = render();
    EXPECT_TRUE(is(img, c.column, 110, clBlue));
    if (c.column > kLeft) {
        EXPECT_FALSE(is(img, c.column - 1, 110, clBlue));
    }
    if (c.column < kRight) {
        EXPECT_FALSE(is(img, c.column + 1, 110, clBlue));
    }
}

INSTANTIATE_TEST_SUITE_P(Table, ValueToColumn,
                         testing::Values(ColumnCase{0, 60}, ColumnCase{100, 132},
                                         ColumnCase{250, 240}, ColumnCase{333, 300},
                                         ColumnCase{500, 420}));

TEST_F(ChartImage, ZeroAndBelowOnLogAxisEndAtTheBottomEdge)
{
    setRange(chart.Scale1X(), 0, 500);
    setRange(chart.Scale1Y(), 0.0001, 10, true);
    chart.SetDataColor(clRed);
    EXPECT_NO_THROW({
        chart.PenMoveTo(100, 0);
        chart.PenDrawTo(100, 1);
        chart.PenMoveTo(200, -5);
        chart.PenDrawTo(200, 1e-300);
        chart.PenDrawTo(250, 1);
    });
    QImage img;
    EXPECT_NO_THROW(img = render());
    // Column 132 (X 100) is red from the bottom edge up to row 56 (value 1).
    for (int y = 56; y <= kBottom; ++y) {
        ASSERT_TRUE(is(img, 132, y, clRed)) << y;
    }
    EXPECT_FALSE(is(img, 132, 55, clRed));
    EXPECT_FALSE(is(img, 132, kBottom + 1, clRed));
    // The line from (200, 1e-300) to (250, 1) rises steeply from the bottom
    // edge, between columns 204 and 240, to row 56 in column 240.
    int bottomRed = 0;
    for (int x = 204; x <= 240; ++x) {
        bottomRed += is(img, x, kBottom, clRed);
    }
    EXPECT_GE(bottomRed, 1);
    EXPECT_TRUE(is(img, 240, 56, clRed));
}

TEST_F(ChartImage, NothingDrawnOutsideThePlotArea)
{
    useUnitRanges();
    chart.SetDataColor(0x00FF00);
    chart.PenMoveTo(-1000, -1000);
    chart.PenDrawTo(1000, 1000);
    chart.PenDrawTo(1e300, -1e300);
    chart.PenDrawTo(kInf, 5);
    chart.PenDrawTo(kNaN, 5);
    chart.PenDrawTo(180, kNaN);
    chart.PenDrawTo(-kInf, -kInf);
    chart.PenDrawTo(180, 90);
    chart.PenMoveTo(-50, 90);
    chart.PenDrawTo(500, 90);
    chart.PenMoveTo(-1e200, 10);
    chart.PenDrawTo(1e200, 10);
    const QImage img = render();
    const QRect plot = chart.PlotRect();
    for (int y = 0; y < img.height(); ++y) {
        for (int x = 0; x < img.width(); ++x) {
            if (!plot.contains(x, y)) {
                ASSERT_FALSE(is(img, x, y, 0x00FF00)) << x << "," << y;
            }
        }
    }
    // The diagonal meets the plot area at data (0, 0) and leaves at (179, 179).
    EXPECT_TRUE(is(img, kLeft, kBottom, 0x00FF00));
    EXPECT_TRUE(is(img, kLeft + 179, kTop, 0x00FF00));
    EXPECT_TRUE(is(img, kLeft + 90, kBottom - 90, 0x00FF00));
    // The horizontal lines are cut at both borders.
    for (int y : {kBottom - 90, kBottom - 10}) {
        EXPECT_TRUE(is(img, kLeft, y, 0x00FF00));
        EXPECT_TRUE(is(img, kRight, y, 0x00FF00));
    }
}

TEST_F(ChartImage, RepaintWithoutNewItemsDrawsTheSameCurves)
{
    setRange(chart.Scale1X(), 0, 500);
    setRange(chart.Scale1Y(), -40, 40);
    chart.SetDataColor(clBlue);
    chart.PenMoveTo(0, 0);
    for (int i = 1; i <= 2048; ++i)
        chart.PenDrawTo(i, 30 * std::sin(0.1 * i));
    const QImage first = render();
    EXPECT_EQ(render(), first);
    EXPECT_EQ(render(), first);
    chart.ClearPlot();
    const QImage cleared = render();
    EXPECT_NE(cleared, first);
    TRChart empty;
    empty.resize(441, 240);
    setRange(empty.Scale1X(), 0, 500);
    setRange(empty.Scale1Y(), -40, 40);
    EXPECT_EQ(empty.grab().toImage().convertToFormat(QImage::Format_RGB32), cleared);
}

TEST_F(ChartImage, EachItemKeepsTheColourItWasAddedWith)
{
    useUnitRanges();
    chart.SetDataColor(clBlue);
    chart.PenMoveTo(0, 60);
    chart.PenDrawTo(360, 60);
    chart.PenMoveTo(0, 120);
    chart.SetDataColor(clRed);
    chart.PenDrawTo(360, 120);
    chart.SetDataColor(0x00FF00);
    const QImage img = render();
    EXPECT_TRUE(is(img, 240, kBottom - 60, clBlue));
    EXPECT_TRUE(is(img, 240, kBottom - 120, clRed));
    for (int y = 0; y < img.height(); ++y) {
        for (int x = 0; x < img.width(); ++x) {
            ASSERT_FALSE(is(img, x, y, 0x00FF00)) << x << "," << y;
        }
    }
}

// Bounding box of the pixels in which two images differ.
QRect difference(const QImage& a, const QImage& b)
{
    QRect box;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            if (a.pixel(x, y) != b.pixel(x, y))
                box |= QRect(x, y, 1, 1);
        }
    }
    return box;
}

// The caption's text box has its top 16 pixels above the plot area (row 4)
// and its right end on the plot area's right edge (its last column 420), and
// it is drawn exactly as the same text there would be.
TEST_F(ChartImage, CaptionRightAlignedAbovePlotArea)
{
    const QImage without = render();
    const QString text = QStringLiteral("Input Signal");
    chart.SetCaption(text);
    const QImage with = render();
    const QRect ink = difference(with, without);
    ASSERT_FALSE(ink.isEmpty());
    EXPECT_LT(ink.bottom(), kTop);
    EXPECT_GT(ink.left(), kLeft);
    const QSize size = chartpixels::textSize(text, chart.font());
    const QPoint corner(kRight + 1 - size.width(), kTop - 16);
    EXPECT_EQ(chartpixels::firstDifference(
                  with, chartpixels::withText(without, corner, text, chart.font(), Qt::black)),
              "");
}

TEST_F(ChartImage, CaptionLeftAlignedAtPlotAreaLeft)
{
    const QImage without = render();
    chart.SetCaptionAlignment(taLeftJustify);
    chart.SetCaptionAnchorHoriz(cahChartLeft);
    const QString text = QStringLiteral("Magnitude Spectrum");
    chart.SetCaption(text);
    const QImage with = render();
    const QRect ink = difference(with, without);
    ASSERT_FALSE(ink.isEmpty());
    EXPECT_LT(ink.bottom(), kTop);
    EXPECT_EQ(
        chartpixels::firstDifference(with, chartpixels::withText(without, {kLeft, kTop - 16}, text,
                                                                 chart.font(), Qt::black)),
        "");
}

struct CaptionCase
{
    const char* name;
    TRChart::TCaptionAlignment alignment;
    TRChart::TCaptionAnchorHoriz anchorH;
    TRChart::TCaptionAnchorVert anchorV;
    QPoint offset;
    // The anchor the offsets count from: widget or plot area edges, the
    // right and bottom ones just outside.
    QPoint anchor;
};

class CaptionPlace : public ChartImage, public testing::WithParamInterface<CaptionCase>
{
};

// The text box's top lies at the anchor plus CaptionPosY; its left, centre
// (rounded down) or right end at the anchor plus CaptionPosX, by alignment.
TEST_P(CaptionPlace, TextBoxAtTheAnchorPlusTheOffsets)
{
    const CaptionCase& c = GetParam();
    const QString text = QStringLiteral("Window Response");
    chart.SetCaptionAlignment(c.alignment);
    chart.SetCaptionAnchorHoriz(c.anchorH);
    chart.SetCaptionAnchorVert(c.anchorV);
    chart.SetCaptionPosX(c.offset.x());
    chart.SetCaptionPosY(c.offset.y());
    const QImage without = render();
    chart.SetCaption(text);
    const int w = chartpixels::textSize(text, chart.font()).width();
    const int shift = c.alignment == taRightJustify ? w : c.alignment == taCenter ? w / 2 : 0;
    const QPoint corner = c.anchor + c.offset - QPoint(shift, 0);
    EXPECT_EQ(chartpixels::firstDifference(
                  render(), chartpixels::withText(without, corner, text, chart.font(), Qt::black)),
              "");
}

INSTANTIATE_TEST_SUITE_P(
    Table, CaptionPlace,
    testing::Values(
        CaptionCase{"PlotRightAbove",
                    taRightJustify,
                    cahChartRight,
                    cavChartTop,
                    {0, -16},
                    {kRight + 1, kTop}},
        CaptionCase{
            "PlotLeftAbove", taLeftJustify, cahChartLeft, cavChartTop, {3, -17}, {kLeft, kTop}},
        CaptionCase{"WidgetTopLeftCentred", taCenter, cahLeft, cavTop, {221, 1}, {0, 0}},
        CaptionCase{
            "WidgetBottomRight", taRightJustify, cahRight, cavBottom, {-5, -18}, {441, 240}},
        CaptionCase{"PlotBottomLeft",
                    taLeftJustify,
                    cahChartLeft,
                    cavChartBottom,
                    {10, 19},
                    {kLeft, kBottom + 1}},
        CaptionCase{"PlotRightBelowCentred",
                    taCenter,
                    cahChartRight,
                    cavChartBottom,
                    {-100, 2},
                    {kRight + 1, kBottom + 1}}),
    testsupport::CaseName());

// Rows of ink between two images within the given columns, as runs of
// consecutive rows: one run per label of a vertical axis.
QList<QPair<int, int>> inkRuns(const QImage& a, const QImage& b, int fromX, int toX)
{
    QList<QPair<int, int>> runs;
    for (int y = 0; y < a.height(); ++y) {
        bool ink = false;
        for (int x = fromX; x <= toX && !ink; ++x)
            ink = a.pixel(x, y) != b.pixel(x, y);
        if (ink && !runs.isEmpty() && runs.last().second == y - 1)
            runs.last().second = y;
        else if (ink)
            runs.append({y, y});
    }
    return runs;
}

// Y -40..40: ticks on rows 199, 154, 110, 65 and 20. Each label is drawn
// exactly as its text would be with its box's right end 7 pixels left of the
// plot area (last column 52) and its box centred on the tick's row: top at
// the row less half the box's height, rounded down.
TEST_F(ChartImage, LeftLabelsCentredOnTheirTicks)
{
    setRange(chart.Scale1Y(), -40, 40);
    chart.Scale1Y().SetLabelType(ftNoFigs);
    const QImage bare = render();
    chart.Scale1Y().SetLabelType(ftNum);
    const QImage with = render();
    const QList<QPair<int, int>> runs = inkRuns(with, bare, 0, kLeft - 7);
    ASSERT_EQ(runs.size(), 5);
    const int rows[] = {199, 154, 110, 65, 20};
    const QString texts[] = {"-40", "-20", "0", "20", "40"};
    ASSERT_EQ(chart.Scale1Y().TickLabels(), QStringList(std::begin(texts), std::end(texts)));
    const QFont font = chart.Scale1Y().Font();
    QImage expected = bare;
    for (int i = 0; i < 5; ++i) {
        const QSize size = chartpixels::textSize(texts[i], font);
        const QPoint corner(kLeft - 7 - size.width(), rows[i] - size.height() / 2);
        expected = chartpixels::withText(expected, corner, texts[i], font, Qt::black);
    }
    EXPECT_EQ(chartpixels::firstDifference(with, expected), "");
}

struct LabelCase
{
    const char* name;
    TScaleLocation location;
};

class LabelPlace : public ChartImage, public testing::WithParamInterface<LabelCase>
{
};

// A scale of 0..10 has major ticks 0, 2, .. 10, 72 pixels apart along X and
// 35.8 along Y. Each label's box (its text's size, rounded up) has its near
// side 7 pixels from the plot area's edge and is centred on its tick (half
// the box rounded down), in the scale's font and font colour; a box that
// would stick out of the widget is moved back in.
TEST_P(LabelPlace, BoxSevenPixelsOutAndCentredOnTheTick)
{
    const TScaleLocation location = GetParam().location;
    TRScale& scale = chart.Scale2X();
    scale.SetScaleLocation(location);
    scale.SetRangeHigh(10);
    scale.SetFontColor(clRed);
    scale.SetLabelType(ftNoFigs);
    scale.SetVisible(true);
    const QImage bare = render();
    scale.SetLabelType(ftNum);
    const QImage with = render();
    const bool horizontal = location == slBottom || location == slTop;
    const QStringList texts = scale.TickLabels();
    ASSERT_EQ(texts, QStringList({"0", "2", "4", "6", "8", "10"}));
    QImage expected = bare;
    for (int i = 0; i < 6; ++i) {
        const QSize size = chartpixels::textSize(texts[i], scale.Font());
        const int tick = horizontal ? kLeft + 72 * i : kBottom - int(std::floor(35.8 * i + 0.5));
        QPoint corner;
        switch (location) {
        case slBottom:
            corner = {tick - size.width() / 2, kBottom + 7};
            break;
        case slTop:
            corner = {tick - size.width() / 2, kTop - 7 - size.height()};
            break;
        case slLeft:
            corner = {kLeft - 7 - size.width(), tick - size.height() / 2};
            break;
        case slRight:
            corner = {kRight + 7, tick - size.height() / 2};
            break;
        }
        // Labels that would stick out of the widget are moved back in.
        corner.rx() = std::clamp(corner.x(), 0, 441 - size.width());
        corner.ry() = std::clamp(corner.y(), 0, 240 - size.height());
        expected = chartpixels::withText(expected, corner, texts[i], scale.Font(), Qt::red);
    }
    EXPECT_EQ(chartpixels::firstDifference(with, expected), "");
}

INSTANTIATE_TEST_SUITE_P(Table, LabelPlace,
                         testing::Values(LabelCase{"Bottom", slBottom}, LabelCase{"Top", slTop},
                                         LabelCase{"Left", slLeft}, LabelCase{"Right", slRight}),
                         testsupport::CaseName());

TEST_F(ChartImage, HiddenScaleDrawsNoLabels)
{
    useUnitRanges();
    chart.Scale1Y().SetVisible(false);
    const QImage img = render();
    // Above the X axis's labels, which begin 7 rows below the plot area.
    for (int y = 0; y < kBottom + 7; ++y) {
        for (int x = 0; x < kLeft; ++x) {
            ASSERT_TRUE(is(img, x, y, clBtnFace)) << x << "," << y;
        }
    }
}

struct LocationCase
{
    const char* name;
    TScaleLocation location;
    QRect margin; // where the scale's ticks and labels must lie
};

class ScaleLocation : public ChartImage, public testing::WithParamInterface<LocationCase>
{
};

// A further scale switched on draws its ticks and labels beside the plot
// area's edge it sits on, and nowhere else.
TEST_P(ScaleLocation, DrawsBesideItsEdge)
{
    const LocationCase& c = GetParam();
    TRScale& scale = chart.Scale2X();
    scale.SetRangeHigh(10);
    scale.SetScaleLocation(c.location);
    scale.SetShortTicks(true);
    const QImage without = render();
    scale.SetVisible(true);
    const QRect ink = difference(render(), without);
    ASSERT_FALSE(ink.isEmpty());
    EXPECT_TRUE(c.margin.contains(ink))
        << ink.x() << "," << ink.y() << " " << ink.width() << "x" << ink.height();
}

INSTANTIATE_TEST_SUITE_P(
    Table, ScaleLocation,
    testing::Values(LocationCase{"Top", slTop, QRect(QPoint(0, 0), QPoint(440, kTop - 1))},
                    LocationCase{"Right", slRight, QRect(QPoint(kRight + 1, 0), QPoint(440, 239))},
                    LocationCase{"Bottom", slBottom,
                                 QRect(QPoint(0, kBottom + 1), QPoint(440, 239))},
                    LocationCase{"Left", slLeft, QRect(QPoint(0, 0), QPoint(kLeft - 1, 239))}),
    testsupport::CaseName());

// The bottom scale of 0..10 has major ticks 0, 2, .. 10, 72 pixels apart;
// short ticks split each step in four, every 18 pixels.
TEST_F(ChartImage, ShortTicksBetweenMajorTicks)
{
    chart.Scale1X().SetRangeHigh(10);
    const QImage without = render();
    chart.Scale1X().SetShortTicks(true);
    const QImage with = render();
    for (int x = kLeft; x < kRight; x += 72) {
        EXPECT_TRUE(is(without, x, kBottom + 1, clBlack)) << x;
        for (int minor : {18, 36, 54}) {
            EXPECT_TRUE(is(with, x + minor, kBottom + 1, clBlack)) << x + minor;
            EXPECT_FALSE(is(without, x + minor, kBottom + 1, clBlack)) << x + minor;
        }
    }
}

TEST_F(ChartImage, ShadowBelowAndRightOfThePlotArea)
{
    chart.SetShadowWidth(4);
    const QImage img = render();
    EXPECT_TRUE(is(img, 100, kBottom + 2, clGray));
    EXPECT_TRUE(is(img, kRight + 2, 100, clGray));
    EXPECT_TRUE(is(img, kLeft + 1, kBottom + 2, clBtnFace));
    EXPECT_TRUE(is(img, kRight + 5, 100, clBtnFace));
}

TEST_F(ChartImage, ChartSmallerThanItsMarginsPaintsWithoutPlotArea)
{
    chart.resize(50, 30);
    chart.PenMoveTo(0, 0);
    chart.PenDrawTo(1, 1);
    EXPECT_TRUE(chart.PlotRect().isEmpty());
    const QImage img = render();
    ASSERT_EQ(img.size(), QSize(50, 30));
    EXPECT_TRUE(is(img, 25, 15, clBtnFace));
    chart.resize(441, 240);
    EXPECT_TRUE(is(render(), 75, 30, clWhite));
}

} // namespace
