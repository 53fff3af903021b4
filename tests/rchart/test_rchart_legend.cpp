// The legend of a chart holding several curves, read back from its pixels.
//
// The chart is 441 x 240 with margins 60, 20, 20, 40: the plot area is
// columns 60..420 and rows 20..199, and with X 0..360 and Y 0..179 the point
// (x, y) lies at column 60 + x and row 199 - y.
#include "rchart/rchart.h"
#include "tests/rchart/chartpixels.h"
#include "tests/support/namedcase.h"

#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QStringList>

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>

namespace {

using testsupport::PrintTo;

using chartpixels::kBottom;
using chartpixels::kLeft;
using chartpixels::kRight;
using chartpixels::kTop;
// Entry colours no curve here uses.
constexpr TColor kFirst = clRed;
constexpr TColor kSecond = TColor(0x00A000);

enum Corner { TopRight, TopLeft, BottomRight, BottomLeft };

// A corner's quarter of the plot area, inside the frame.
QRect quarter(Corner c)
{
    const int midX = (kLeft + kRight) / 2;
    const int midY = (kTop + kBottom) / 2;
    switch (c) {
    case TopRight:
        return QRect(QPoint(midX, kTop + 1), QPoint(kRight - 1, midY));
    case TopLeft:
        return QRect(QPoint(kLeft + 1, kTop + 1), QPoint(midX - 1, midY));
    case BottomRight:
        return QRect(QPoint(midX, midY + 1), QPoint(kRight - 1, kBottom - 1));
    case BottomLeft:
        return QRect(QPoint(kLeft + 1, midY + 1), QPoint(midX - 1, kBottom - 1));
    }
    return {};
}

int count(const QImage& img, const QRect& area, TColor c)
{
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x)
            n += img.pixel(x, y) == toQColor(c).rgb();
    }
    return n;
}

class ChartLegendTest : public testing::Test
{
protected:
    ChartLegendTest()
    {
        chart.resize(441, 240);
        chart.Scale1X().SetRangeHigh(360);
        chart.Scale1Y().SetRangeHigh(179);
        chart.SetGridStyle(gsNone);
        chart.SetDataColor(clBlue);
    }

    // A zigzag of many points filling the legend's place in a corner.
    void crowd(Corner c)
    {
        const double x0 = c == TopLeft || c == BottomLeft ? 2 : 240;
        const double y0 = c == BottomLeft || c == BottomRight ? 2 : 130;
        chart.PenMoveTo(x0, y0);
        for (int i = 0; i < 400; ++i)
            chart.PenDrawTo(x0 + i % 118, y0 + (i * 7) % 47);
    }

    QImage render() { return chart.grab().toImage().convertToFormat(QImage::Format_RGB32); }

    TRChart chart;
};

struct CornerCase
{
    const char* name;
    Corner empty;
};

class ChartLegendCorner : public ChartLegendTest, public testing::WithParamInterface<CornerCase>
{
};

TEST_P(ChartLegendCorner, GoesToTheEmptiestCorner)
{
    for (Corner c : {TopRight, TopLeft, BottomRight, BottomLeft}) {
        if (c != GetParam().empty)
            crowd(c);
    }
    chart.SetLegend({{"first", kFirst}, {"second", kSecond}});
    const QImage img = render();
    for (Corner c : {TopRight, TopLeft, BottomRight, BottomLeft}) {
        SCOPED_TRACE(int(c));
        const QRect area = quarter(c);
        if (c == GetParam().empty) {
            EXPECT_GE(count(img, area, kFirst), 15);
            EXPECT_GE(count(img, area, kSecond), 15);
            // Names in black and the box's frame.
            EXPECT_GE(count(img, area, clBlack), 40);
        } else {
            EXPECT_EQ(count(img, area, kFirst), 0);
            EXPECT_EQ(count(img, area, kSecond), 0);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Table, ChartLegendCorner,
                         testing::Values(CornerCase{"TopRight", TopRight},
                                         CornerCase{"TopLeft", TopLeft},
                                         CornerCase{"BottomRight", BottomRight},
                                         CornerCase{"BottomLeft", BottomLeft}),
                         testsupport::CaseName());

// The box's place and size as a user measures them: kInsetPx inside the
// plot frame in its corner, 4 pixels of padding around the rows, a 20-pixel
// sample line and a 6-pixel gap before the widest name, one font height per
// row.
QRect expectedBox(Corner c, const QFont& font, const QStringList& names)
{
    const QFontMetrics metrics(font);
    int widest = 0;
    for (const QString& name : names)
        widest = std::max(widest, metrics.horizontalAdvance(name));
    const QSize size(4 + 20 + 6 + widest + 4, 4 + int(names.size()) * metrics.height() + 4);
    const int inset = ChartLegend::kInsetPx;
    const int left =
        c == TopLeft || c == BottomLeft ? kLeft + inset : kRight - inset - size.width() + 1;
    const int top =
        c == TopLeft || c == TopRight ? kTop + inset : kBottom - inset - size.height() + 1;
    return QRect(QPoint(left, top), size);
}

// Every pixel on the rectangle's outline that is not of the colour, or "".
std::string outlineOffColour(const QImage& img, const QRect& r, QColor colour)
{
    std::string wrong;
    const auto check = [&](int x, int y) {
        if (img.pixel(x, y) != colour.rgb() && wrong.size() < 200)
            wrong += " (" + std::to_string(x) + "," + std::to_string(y) + ")";
    };
    for (int x = r.left(); x <= r.right(); ++x) {
        check(x, r.top());
        check(x, r.bottom());
    }
    for (int y = r.top(); y <= r.bottom(); ++y) {
        check(r.left(), y);
        check(r.right(), y);
    }
    return wrong;
}

class ChartLegendBox : public ChartLegendTest, public testing::WithParamInterface<CornerCase>
{
};

// A frame one pixel wide in the frame colour on the box's outermost pixels,
// the chart colour both just outside it and just inside it, wherever the
// legend goes.
TEST_P(ChartLegendBox, FramesItsBoxExactlyInsideThePlot)
{
    const TColor frame = 0x3060A0;
    const TColor fill = 0xE0F0F8;
    chart.SetChartFrameColor(frame);
    chart.SetChartColor(fill);
    for (Corner c : {TopRight, TopLeft, BottomRight, BottomLeft}) {
        if (c != GetParam().empty)
            crowd(c);
    }
    chart.SetLegend({{"first", kFirst}, {"second entry", kSecond}});
    const QRect box = expectedBox(GetParam().empty, chart.Scale1X().Font(),
                                  {QStringLiteral("first"), QStringLiteral("second entry")});
    const QImage img = render();
    EXPECT_EQ(outlineOffColour(img, box, toQColor(frame)), "") << "the frame";
    EXPECT_EQ(outlineOffColour(img, box.adjusted(-1, -1, 1, 1), toQColor(fill)), "")
        << "just outside the frame";
    EXPECT_EQ(outlineOffColour(img, box.adjusted(1, 1, -1, -1), toQColor(fill)), "")
        << "just inside the frame";
}

INSTANTIATE_TEST_SUITE_P(Table, ChartLegendBox,
                         testing::Values(CornerCase{"TopRight", TopRight},
                                         CornerCase{"TopLeft", TopLeft},
                                         CornerCase{"BottomRight", BottomRight},
                                         CornerCase{"BottomLeft", BottomLeft}),
                         testsupport::CaseName());

// Ties go to top-right; a change of range that crowds it moves the legend.
TEST_F(ChartLegendTest, TiesGoTopRightAndRangesMoveIt)
{
    chart.SetLegend({{"only", kFirst}});
    EXPECT_GE(count(render(), quarter(TopRight), kFirst), 15);
    crowd(BottomLeft);
    chart.Scale1X().SetRangeLow(-240);
    chart.Scale1X().SetRangeHigh(120);
    chart.Scale1Y().SetRangeLow(-128);
    chart.Scale1Y().SetRangeHigh(51);
    const QImage img = render();
    EXPECT_EQ(count(img, quarter(TopRight), kFirst), 0);
    EXPECT_GE(count(img, quarter(TopLeft), kFirst), 15);
}

TEST_F(ChartLegendTest, NoneByDefaultAndNoneWhenEmptied)
{
    crowd(TopLeft);
    EXPECT_TRUE(chart.Legend().empty());
    const QImage without = render();
    chart.SetLegend({{"first", kFirst}, {"second", kSecond}});
    ASSERT_EQ(chart.Legend().size(), 2u);
    EXPECT_EQ(chart.Legend()[1].name, "second");
    EXPECT_EQ(chart.Legend()[1].color, kSecond);
    EXPECT_NE(render(), without);
    chart.SetLegend({});
    EXPECT_EQ(render(), without);
}

// Part of the chart's own rendering, so the image and vector outputs show it.
TEST_F(ChartLegendTest, ImageAndVectorOutputsIncludeIt)
{
    chart.SetLegend({{"first", kFirst}});
    QImage image(chart.size(), QImage::Format_RGB32);
    {
        QPainter painter(&image);
        chart.paintChart(painter, chart.rect());
    }
    EXPECT_GE(count(image, quarter(TopRight), kFirst), 15);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        chart.paintChartVector(painter);
    }
    EXPECT_GE(count(image, quarter(TopRight), kFirst), 15);
}

} // namespace
