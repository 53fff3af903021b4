// The cursor read-out of a shown chart, driven by real mouse events.
//
// The chart (441 x 240, margins 60, 20, 20, 40) sits in a host window at
// (20, 20). Its plot area, frame included, is columns 60..420 and rows
// 20..199; with X 0..360 and Y 0..179 one data unit is one pixel, so the
// point (x, y) lies at column 60 + x and row 199 - y.
#include "rchart/rchart.h"
#include "tests/rchart/chartpixels.h"
#include "tests/support/namedcase.h"
#include "tests/support/qstringprint.h"

#include <QImage>
#include <QPaintEvent>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <ostream>
#include <string>

namespace {

using testsupport::PrintTo;

using chartpixels::kBottom;
using chartpixels::kLeft;
using chartpixels::kRight;
using chartpixels::kTop;
const QRect kInterior(QPoint(kLeft + 1, kTop + 1), QPoint(kRight - 1, kBottom - 1));

int columnOf(double x)
{
    return kLeft + int(std::lround(x));
}

int rowOf(double y)
{
    return kBottom - int(std::lround(y));
}

// "" for equal images, else the first differing pixel and both colours.
// Records what each paint covered.
class RecordingChart : public TRChart
{
public:
    using TRChart::TRChart;
    QRegion painted;

protected:
    void paintEvent(QPaintEvent* event) override
    {
        painted += event->region();
        TRChart::paintEvent(event);
    }
};

class ChartCursor : public testing::Test
{
protected:
    void SetUp() override
    {
        host.resize(481, 280);
        chart = new RecordingChart(&host);
        chart->setGeometry(20, 20, 441, 240);
        chart->Scale1X().SetRangeHigh(360);
        chart->Scale1Y().SetRangeHigh(179);
        chart->SetDataColor(clBlue);
        fill([](int x) { return 20.0 + x % 150; });
        chart->SetCursorFormatter([this](const CursorItem& item) {
            last = item;
            ++formatted;
            return QStringLiteral("#%1 %2 %3").arg(item.index).arg(item.x).arg(item.y);
        });
        host.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
        // The mouse may still be where an earlier test left it.
        leave();
    }

    // A pen move to (0, y(0)), then a line to (x, y(x)) for x = 0 .. 360.
    void fill(const std::function<double(int)>& y)
    {
        chart->ClearPlot();
        chart->PenMoveTo(0, y(0));
        for (int x = 0; x <= 360; ++x)
            chart->PenDrawTo(x, y(x));
    }

    QImage render() { return chart->grab().toImage().convertToFormat(QImage::Format_RGB32); }

    void hover(QPoint p)
    {
        QTest::mouseMove(chart, p);
        QCoreApplication::processEvents();
    }

    // Into the host, outside the chart.
    void leave()
    {
        QTest::mouseMove(&host, QPoint(5, 5));
        QCoreApplication::processEvents();
    }

    static bool black(const QImage& img, int x, int y)
    {
        return img.pixel(x, y) == toQColor(clBlack).rgb();
    }

    QWidget host;
    RecordingChart* chart = nullptr;
    CursorItem last{-2, 0, 0, false};
    int formatted = 0;
};

TEST_F(ChartCursor, OffByDefault)
{
    const QImage idle = render();
    hover({columnOf(100), 100});
    EXPECT_EQ(chart->CursorIndex(), -1);
    EXPECT_EQ(formatted, 0);
    EXPECT_EQ(chartpixels::firstDifference(render(), idle), "");
}

// Item 101 is the line to (100, 120): cross-hair at column 160 and row 79,
// label 4 pixels right of and above the crossing.
TEST_F(ChartCursor, CrossHairAndLabelAtTheMouse)
{
    chart->SetCursorReadout(true);
    hover({columnOf(100), 150});
    EXPECT_EQ(chart->CursorIndex(), 101);
    EXPECT_EQ(last.index, 101);
    EXPECT_EQ(last.x, 100.0);
    EXPECT_EQ(last.y, 120.0);
    EXPECT_TRUE(last.yOnAxis);
    EXPECT_EQ(chart->CursorText(), QStringLiteral("#101 100 120"));

    const QRect label = chart->CursorLabelRect();
    EXPECT_EQ(label.left(), columnOf(100) + 4);
    EXPECT_EQ(label.bottom(), rowOf(120) - 4);
    EXPECT_TRUE(kInterior.contains(label));

    const QImage img = render();
    for (int y = kTop; y <= kBottom; ++y)
        EXPECT_TRUE(black(img, columnOf(100), y)) << "row " << y;
    for (int x = kLeft; x <= kRight; ++x)
        EXPECT_TRUE(black(img, x, rowOf(120))) << "column " << x;
    for (QPoint corner :
         {label.topLeft(), label.topRight(), label.bottomLeft(), label.bottomRight()})
        EXPECT_TRUE(black(img, corner.x(), corner.y())) << corner.x() << "," << corner.y();
    EXPECT_FALSE(black(img, columnOf(100) - 1, 30));
    EXPECT_FALSE(black(img, columnOf(100) + 1, kBottom - 2));
}

TEST_F(ChartCursor, LeavingRestoresTheIdlePixels)
{
    chart->SetCursorReadout(true);
    const QImage idle = render();
    hover({columnOf(200), 100});
    ASSERT_EQ(chart->CursorIndex(), 201);
    EXPECT_NE(chartpixels::firstDifference(render(), idle), "");
    const QRect label = chart->CursorLabelRect();
    chart->painted = QRegion();
    leave();
    EXPECT_TRUE(chart->painted.contains(label));
    EXPECT_TRUE(chart->painted.contains(QRect(columnOf(200), kTop, 1, kBottom - kTop + 1)));
    EXPECT_EQ(chart->CursorIndex(), -1);
    EXPECT_TRUE(chart->CursorText().isEmpty());
    EXPECT_TRUE(chart->CursorLabelRect().isEmpty());
    EXPECT_EQ(chartpixels::firstDifference(render(), idle), "");
}

TEST_F(ChartCursor, OutsideThePlotAreaNothingIsMarked)
{
    chart->SetCursorReadout(true);
    const QImage idle = render();
    hover({columnOf(200), 100});
    hover({30, 100});
    EXPECT_EQ(chart->CursorIndex(), -1);
    EXPECT_EQ(chartpixels::firstDifference(render(), idle), "");
}

TEST_F(ChartCursor, SwitchingOffRemovesTheOverlay)
{
    chart->SetCursorReadout(true);
    const QImage idle = render();
    hover({columnOf(200), 100});
    chart->SetCursorReadout(false);
    EXPECT_EQ(chart->CursorIndex(), -1);
    EXPECT_EQ(chartpixels::firstDifference(render(), idle), "");
}

// A move repaints the old and the new overlay and nothing outside the plot
// area.
TEST_F(ChartCursor, AMoveRepaintsOnlyTheOverlay)
{
    chart->SetCursorReadout(true);
    hover({columnOf(100), 100});
    const QRect oldLabel = chart->CursorLabelRect();
    chart->painted = QRegion();
    hover({columnOf(250), 100});
    const QRect newLabel = chart->CursorLabelRect();
    ASSERT_NE(oldLabel, newLabel);
    const QRegion& painted = chart->painted;
    EXPECT_TRUE(painted.contains(oldLabel));
    EXPECT_TRUE(painted.contains(newLabel));
    EXPECT_TRUE(painted.contains(QRect(columnOf(100), kTop, 1, kBottom - kTop + 1)));
    EXPECT_TRUE(painted.contains(QRect(columnOf(250), kTop, 1, kBottom - kTop + 1)));
    EXPECT_TRUE(chart->PlotRect().contains(painted.boundingRect()));
}

// Without horizontal lines (values below a logarithmic axis) the overlay
// covers only part of the plot area, and a move repaints both places.
TEST_F(ChartCursor, AMoveRepaintsTheOldPlaceToo)
{
    chart->Scale1Y().SetRangeLow(0.01);
    chart->Scale1Y().SetLogarithmic(true);
    fill([](int) { return 0.0; });
    chart->SetCursorReadout(true);
    hover({columnOf(100), 100});
    const QRect oldLabel = chart->CursorLabelRect();
    chart->painted = QRegion();
    hover({columnOf(250), 150});
    ASSERT_NE(chart->CursorLabelRect(), oldLabel);
    EXPECT_TRUE(chart->painted.contains(oldLabel));
    EXPECT_TRUE(chart->painted.contains(QRect(columnOf(100), kTop, 1, kBottom - kTop + 1)));
    EXPECT_TRUE(chart->painted.contains(chart->CursorLabelRect()));
    EXPECT_TRUE(chart->painted.contains(QRect(columnOf(250), kTop, 1, kBottom - kTop + 1)));
    EXPECT_FALSE(chart->painted.contains(QPoint(kLeft + 10, kTop + 10)));
}

TEST_F(ChartCursor, HoveringLeavesTheItemsAlone)
{
    chart->SetCursorReadout(true);
    const int count = chart->ItemCount();
    const int capacity = chart->ItemCapacity();
    for (int x = 0; x <= 360; x += 7)
        hover({columnOf(x), 60 + x % 100});
    leave();
    EXPECT_EQ(chart->ItemCount(), count);
    EXPECT_EQ(chart->ItemCapacity(), capacity);
}

// The read-out follows new items at the same mouse position without a move.
TEST_F(ChartCursor, FollowsNewItemsAfterARefresh)
{
    chart->SetCursorReadout(true);
    hover({columnOf(100), 100});
    ASSERT_EQ(chart->CursorText(), QStringLiteral("#101 100 120"));
    fill([](int) { return 50.0; });
    chart->RefreshPlot();
    QCoreApplication::processEvents();
    EXPECT_EQ(chart->CursorText(), QStringLiteral("#101 100 50"));
    EXPECT_EQ(chart->CursorLabelRect().bottom(), rowOf(50) - 4);
    const QImage img = render();
    EXPECT_TRUE(black(img, kLeft + 30, rowOf(50)));
    EXPECT_FALSE(black(img, kLeft + 30, rowOf(120)));
}

TEST_F(ChartCursor, PenMovesCanBeLeftUnmarked)
{
    chart->SetCursorReadout(true);
    hover({columnOf(0), 100});
    EXPECT_EQ(chart->CursorIndex(), 0);
    chart->SetCursorMarksPenMoves(false);
    EXPECT_EQ(chart->CursorIndex(), 1);
    EXPECT_EQ(chart->CursorText(), QStringLiteral("#1 0 20"));
}

// A value the logarithmic axis cannot show has no horizontal line; the label
// sits beside the mouse's row instead.
TEST_F(ChartCursor, ValueBelowALogarithmicAxis)
{
    chart->Scale1Y().SetRangeLow(0.01);
    chart->Scale1Y().SetLogarithmic(true);
    fill([](int x) { return x == 100 ? 0.0 : 1.0; });
    chart->SetCursorReadout(true);
    hover({columnOf(100), 120});
    EXPECT_EQ(chart->CursorIndex(), 101);
    EXPECT_FALSE(last.yOnAxis);
    EXPECT_EQ(last.y, 0.0);
    EXPECT_EQ(chart->CursorLabelRect().bottom(), 120 - 4);
    const QImage img = render();
    for (int y = kTop + 1; y < kBottom; ++y) {
        if (!chart->CursorLabelRect().contains(kLeft + 10, y)) {
            ASSERT_FALSE(black(img, kLeft + 10, y)) << "row " << y;
        }
    }
    hover({columnOf(101), 120});
    EXPECT_TRUE(last.yOnAxis);
}

struct EdgeCase
{
    const char* name;
    // Item X under the mouse and the Y of every item.
    int x;
    double y;
    bool labelRight;
    bool labelAbove;
};

class ChartCursorEdges : public ChartCursor, public testing::WithParamInterface<EdgeCase>
{
};

// The label takes the side that keeps it inside the plot area's frame.
TEST_P(ChartCursorEdges, LabelFlipsAndStaysInside)
{
    const EdgeCase& c = GetParam();
    fill([&](int) { return c.y; });
    chart->SetCursorReadout(true);
    const QImage idle = render();
    hover({columnOf(c.x), 100});
    const QRect label = chart->CursorLabelRect();
    ASSERT_FALSE(label.isEmpty());
    EXPECT_TRUE(kInterior.contains(label));
    if (c.labelRight) {
        EXPECT_EQ(label.left(), columnOf(c.x) + 4);
    } else {
        EXPECT_EQ(label.right(), columnOf(c.x) - 4);
    }
    if (c.labelAbove) {
        EXPECT_EQ(label.bottom(), rowOf(c.y) - 4);
    } else {
        EXPECT_EQ(label.top(), rowOf(c.y) + 4);
    }
    const QImage img = render();
    for (int y = 0; y < img.height(); ++y) {
        for (int x = 0; x < img.width(); ++x) {
            if (!chart->PlotRect().contains(x, y)) {
                ASSERT_EQ(img.pixel(x, y), idle.pixel(x, y)) << x << "," << y;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Table, ChartCursorEdges,
                         testing::Values(EdgeCase{"Middle", 180, 90, true, true},
                                         EdgeCase{"LeftEdge", 1, 90, true, true},
                                         EdgeCase{"RightEdge", 358, 90, false, true},
                                         EdgeCase{"TopEdge", 180, 177, true, false},
                                         EdgeCase{"BottomEdge", 180, 1, true, true},
                                         EdgeCase{"TopRightCorner", 358, 177, false, false}),
                         testsupport::CaseName());

TEST_F(ChartCursor, LongTextIsCutToThePlotArea)
{
    chart->SetCursorFormatter([](const CursorItem&) { return QString(200, QLatin1Char('W')); });
    chart->SetCursorReadout(true);
    hover({columnOf(180), 100});
    EXPECT_TRUE(kInterior.contains(chart->CursorLabelRect()));
    EXPECT_EQ(chart->CursorLabelRect().width(), kInterior.width());
}

TEST_F(ChartCursor, DefaultTextWithoutAFormatter)
{
    chart->SetCursorFormatter(nullptr);
    chart->SetCursorReadout(true);
    hover({columnOf(100), 100});
    EXPECT_EQ(chart->CursorText(), QStringLiteral("100   120"));
}

// The box is the text's size (rounded up) plus 3 pixels on each side, frame
// included: a one-pixel frame in the frame colour around the chart colour,
// with the text drawn whole 3 pixels inside, clear of the frame.
TEST_F(ChartCursor, LabelBoxIsTheTextPlusItsPadding)
{
    chart->SetCursorReadout(true);
    hover({columnOf(100), 150});
    const QString text = chart->CursorText();
    ASSERT_EQ(text, QStringLiteral("#101 100 120"));
    const QRect box = chart->CursorLabelRect();
    const QSize textSize = chartpixels::textSize(text, chart->font());
    EXPECT_EQ(box.size(), textSize + QSize(6, 6));

    const QImage img = render();
    QImage blank(img.size(), QImage::Format_RGB32);
    blank.fill(Qt::white);
    const QPoint corner = box.topLeft() + QPoint(3, 3);
    const QImage text1 = chartpixels::withText(blank, corner, text, chart->font(), Qt::black);
    const QRect inside = box.adjusted(1, 1, -1, -1);
    int ink = 0;
    for (int y = box.top(); y <= box.bottom(); ++y) {
        for (int x = box.left(); x <= box.right(); ++x) {
            const bool frame = !inside.contains(x, y);
            const bool isText = text1.pixel(x, y) != blank.pixel(x, y);
            ink += isText;
            ASSERT_FALSE(frame && isText) << "text under the frame at " << x << "," << y;
            const QRgb want = frame ? toQColor(clBlack).rgb() : text1.pixel(x, y);
            ASSERT_EQ(img.pixel(x, y), want) << x << "," << y;
        }
    }
    EXPECT_GT(ink, 20);
    for (int y = 0; y < text1.height(); ++y) {
        for (int x = 0; x < text1.width(); ++x) {
            if (text1.pixel(x, y) != blank.pixel(x, y)) {
                ASSERT_TRUE(inside.contains(x, y)) << "text outside the box at " << x << "," << y;
            }
        }
    }
}

// An item half way between pixels: at ratio 1 its column rounds to 161 and
// its row to 110; at ratio 2 the cross-hair takes the device column 2 * 60 +
// 201 and row 2 * 20 + 179, two device pixels wide, where the item's dot is
// drawn, which a ratio-1 picture scaled up cannot show.
void expectCrossHairOnDevicePixels(const QImage& img, const QRect& label, int r)
{
    const int column = kLeft * r + int(std::floor(100.5 * r + 0.5));
    const int row = kTop * r + int(std::floor(89.5 * r + 0.5));
    const QRect deviceLabel(label.topLeft() * r, label.size() * r);
    const auto black = [&](int x, int y) { return img.pixel(x, y) == toQColor(clBlack).rgb(); };
    for (int y = (kTop + 1) * r; y < kBottom * r; ++y) {
        if (deviceLabel.adjusted(-1, -1, 1, 1).contains(column, y) || (y >= row && y < row + r))
            continue;
        ASSERT_FALSE(black(column - 1, y)) << "row " << y;
        for (int i = 0; i < r; ++i)
            ASSERT_TRUE(black(column + i, y)) << "row " << y;
        ASSERT_FALSE(black(column + r, y)) << "row " << y;
    }
    for (int x = (kLeft + 1) * r; x < kRight * r; ++x) {
        if (deviceLabel.adjusted(-1, -1, 1, 1).contains(x, row) || (x >= column && x < column + r))
            continue;
        ASSERT_FALSE(black(x, row - 1)) << "column " << x;
        for (int i = 0; i < r; ++i)
            ASSERT_TRUE(black(x, row + i)) << "column " << x;
        ASSERT_FALSE(black(x, row + r)) << "column " << x;
    }
}

void fillHalfway(TRChart& chart)
{
    chart.ClearPlot();
    chart.SetDataColor(clRed);
    chart.PenMoveTo(100.5, 89.5);
    chart.PenDrawTo(100.5, 89.5);
}

TEST_F(ChartCursor, CrossHairOnDevicePixelsAtRatioTwo)
{
    fillHalfway(*chart);
    chart->SetCursorReadout(true);
    hover({columnOf(100), 150});
    ASSERT_EQ(chart->CursorIndex(), 0);
    expectCrossHairOnDevicePixels(render(), chart->CursorLabelRect(), 1);
    const QImage fine = chartpixels::renderAt(*chart, 2);
    expectCrossHairOnDevicePixels(fine, chart->CursorLabelRect(), 2);
    // The item's dot is where the cross-hair crosses, so none of it shows.
    for (int y = 0; y < fine.height(); ++y) {
        for (int x = 0; x < fine.width(); ++x) {
            ASSERT_NE(fine.pixel(x, y), toQColor(clRed).rgb()) << x << "," << y;
        }
    }
    const QImage coarse = chartpixels::renderAt(*chart, 1).scaled(chart->size() * 2);
    EXPECT_FALSE(coarse.pixel(kLeft * 2 + 201, kTop * 2 + 100) == toQColor(clBlack).rgb());
}

using ChartCursorOnScreen = ChartCursor;

// Run by ctest a second time on a screen of ratio 2 (QT_SCALE_FACTOR=2).
TEST_F(ChartCursorOnScreen, CrossHairOnTheScreensDevicePixels)
{
    fillHalfway(*chart);
    chart->SetCursorReadout(true);
    hover({columnOf(100), 150});
    ASSERT_EQ(chart->CursorIndex(), 0);
    const qreal ratio = chart->devicePixelRatioF();
    ASSERT_EQ(ratio, std::round(ratio));
    const QString expected = qEnvironmentVariable("FFTBENCH_SCREEN_RATIO");
    if (!expected.isEmpty()) {
        EXPECT_EQ(ratio, expected.toDouble());
    }
    const QImage img = chart->grab().toImage().convertToFormat(QImage::Format_RGB32);
    expectCrossHairOnDevicePixels(img, chart->CursorLabelRect(), int(ratio));
}

TEST_F(ChartCursor, EmptyListMarksNothing)
{
    chart->ClearPlot();
    chart->SetCursorReadout(true);
    const QImage idle = render();
    hover({columnOf(100), 100});
    EXPECT_EQ(chart->CursorIndex(), -1);
    EXPECT_EQ(chartpixels::firstDifference(render(), idle), "");
}

} // namespace
