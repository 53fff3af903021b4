// A chart painted at a device pixel ratio: its curves are drawn on device
// pixels, one widget pixel wide, rather than as a ratio-1 raster scaled up.
//
// The chart is 441 x 240 with margins 60, 20, 20, 40 and X 0..360, Y 0..179,
// so at ratio r the plot area's device pixels start at (60 r, 20 r) and a
// curve's dot (r x r device pixels) for the point (x, y) has its top-left
// corner at device pixel (r x, r (179 - y)) of the plot, rounded.
#include "rchart/chartexport.h"
#include "rchart/rchart.h"
#include "tests/rchart/chartpixels.h"
#include "tests/support/namedcase.h"

#include <QImage>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>

namespace {

using chartpixels::firstDifference;
using chartpixels::renderAt;
using testsupport::PrintTo;

using chartpixels::kLeft;
using chartpixels::kTop;
constexpr int kPlotWidth = 361;
constexpr int kPlotHeight = 180;
const QRgb kRed = toQColor(clRed).rgb();

// The segment from (0, 0) to (300, 100): at any whole ratio r its dots'
// corners run from device pixel (0, 179 r) to (300 r, 79 r), a slope of
// exactly -1/3, so the line's nearest row never ties and Bresenham's line
// has its corner in column x on row 179 r - round(x / 3).
void drawDiagonal(TRChart& chart)
{
    chart.Scale1X().SetRangeHigh(360);
    chart.Scale1Y().SetRangeHigh(179);
    chart.SetDataColor(clRed);
    chart.PenMoveTo(0, 0);
    chart.PenDrawTo(300, 100);
}

// Rows of the plot's device column c that the diagonal's dots cover at ratio
// r, as [first, last]; first > last where there are none.
std::pair<int, int> diagonalRows(int r, int c)
{
    const auto corner = [r](int x) { return 179 * r - int(std::lround(x / 3.0)); };
    const int firstX = std::max(0, c - r + 1);
    const int lastX = std::min(300 * r, c);
    if (firstX > lastX)
        return {1, 0};
    return {corner(lastX), corner(firstX) + r - 1};
}

// "" when exactly the diagonal's dots are red in the plot area of an image
// at ratio r, else the first pixel that breaks it.
std::string diagonalMismatch(const QImage& img, int r)
{
    for (int c = 0; c < kPlotWidth * r; ++c) {
        const auto [first, last] = diagonalRows(r, c);
        for (int row = 0; row < kPlotHeight * r; ++row) {
            const bool red = img.pixel(kLeft * r + c, kTop * r + row) == kRed;
            if (red != (row >= first && row <= last))
                return "plot device pixel " + std::to_string(c) + "," + std::to_string(row) +
                       (red ? " is red" : " is not red");
        }
    }
    return "";
}

struct RatioCase
{
    const char* name;
    int ratio;
};

class DiagonalAtRatio : public testing::TestWithParam<RatioCase>
{
};

// Ratio 1 is the chart's one-pixel line as it always was.
TEST_P(DiagonalAtRatio, DotsFollowTheDevicePixels)
{
    TRChart chart;
    chart.resize(441, 240);
    drawDiagonal(chart);
    const int r = GetParam().ratio;
    const QImage img = renderAt(chart, r);
    ASSERT_EQ(img.size(), chart.size() * r);
    EXPECT_EQ(diagonalMismatch(img, r), "");
}

INSTANTIATE_TEST_SUITE_P(Table, DiagonalAtRatio,
                         testing::Values(RatioCase{"One", 1}, RatioCase{"Two", 2},
                                         RatioCase{"Three", 3}),
                         testsupport::CaseName());

// The frame and solid grid lines keep one widget pixel's width and cover
// exactly that pixel's device pixels, not half of it and half of the next.
TEST_P(DiagonalAtRatio, FrameAndGridCoverTheirWidgetPixels)
{
    TRChart chart;
    chart.resize(441, 240);
    chart.Scale1X().SetRangeHigh(360);
    chart.Scale1Y().SetRangeHigh(179);
    chart.SetGridStyle(gsLines);
    chart.SetGridColor(clRed);
    const int r = GetParam().ratio;
    const QImage img = renderAt(chart, r);
    const QRgb black = toQColor(clBlack).rgb();
    const QRgb white = toQColor(clWhite).rgb();
    // Frame rows 20 and 199, grid column 110 (X 50); outside them, white.
    const int x = 80 * r;
    for (int y = 19 * r; y < 201 * r; ++y) {
        const int widgetRow = y / r;
        const QRgb want = widgetRow == 19 || widgetRow == 200   ? toQColor(clBtnFace).rgb()
                          : widgetRow == 20 || widgetRow == 199 ? black
                          : widgetRow == 149 || widgetRow == 99 || widgetRow == 49 ? kRed
                                                                                   : white;
        ASSERT_EQ(img.pixel(x, y), want) << "device row " << y;
    }
    const int y = 30 * r;
    for (int dx = 59 * r; dx < 112 * r; ++dx) {
        const int widgetColumn = dx / r;
        const QRgb want = widgetColumn == 59    ? toQColor(clBtnFace).rgb()
                          : widgetColumn == 60  ? black
                          : widgetColumn == 110 ? kRed
                                                : white;
        ASSERT_EQ(img.pixel(dx, y), want) << "device column " << dx;
    }
}

// The device rendering steps one device row at a time where the ratio-1
// rendering scaled up steps two: it has red pixels the scaled one lacks.
TEST(ChartHiDpi, DiagonalIsNotARatioOneRasterScaledUp)
{
    TRChart chart;
    chart.resize(441, 240);
    drawDiagonal(chart);
    const QImage scaled = renderAt(chart, 1).scaled(chart.size() * 2);
    const QImage fine = renderAt(chart, 2);
    ASSERT_EQ(scaled.size(), fine.size());
    int onlyFine = 0;
    for (int y = 0; y < fine.height(); ++y) {
        for (int x = 0; x < fine.width(); ++x)
            onlyFine += fine.pixel(x, y) == kRed && scaled.pixel(x, y) != kRed;
    }
    EXPECT_GT(onlyFine, 100);
    EXPECT_EQ(diagonalMismatch(scaled, 2).empty(), false);
}

// Painting at another ratio and back gives the first pixels again, and an
// export at its own ratio neither takes the widget's nor disturbs it.
TEST(ChartHiDpi, RatioChangesRenderAgain)
{
    TRChart chart;
    chart.resize(441, 240);
    drawDiagonal(chart);
    const QImage one = renderAt(chart, 1);
    const QImage two = renderAt(chart, 2);
    EXPECT_EQ(firstDifference(renderAt(chart, 1), one), "");
    EXPECT_EQ(firstDifference(renderAt(chart, 2), two), "");
    const QImage exported = chartexport::renderImage(chart, 1.0);
    EXPECT_EQ(diagonalMismatch(exported, 1), "");
    EXPECT_EQ(firstDifference(renderAt(chart, 2), two), "");
    const QImage exportedTwo = chartexport::renderImage(chart, 2.0);
    EXPECT_EQ(exportedTwo.devicePixelRatio(), 2.0);
    EXPECT_EQ(diagonalMismatch(exportedTwo.convertToFormat(QImage::Format_RGB32), 2), "");
    EXPECT_EQ(firstDifference(renderAt(chart, 1), one), "");
}

// New items after a paint at ratio 2 are drawn at ratio 2 too.
TEST(ChartHiDpi, ItemsAddedLaterFollowTheRatio)
{
    TRChart chart;
    chart.resize(441, 240);
    chart.Scale1X().SetRangeHigh(360);
    chart.Scale1Y().SetRangeHigh(179);
    renderAt(chart, 2);
    drawDiagonal(chart);
    EXPECT_EQ(diagonalMismatch(renderAt(chart, 2), 2), "");
}

// Run by ctest a second time with QT_SCALE_FACTOR=2 and
// FFTBENCH_SCREEN_RATIO=2: a shown chart takes its screen's ratio by itself,
// both on screen and in grab().
TEST(ChartOnScreen, CurvesFollowTheScreensDevicePixels)
{
    TRChart chart;
    chart.resize(441, 240);
    drawDiagonal(chart);
    chart.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&chart));
    const qreal ratio = chart.devicePixelRatioF();
    const QString expected = qEnvironmentVariable("FFTBENCH_SCREEN_RATIO");
    if (!expected.isEmpty()) {
        EXPECT_EQ(ratio, expected.toDouble());
    }
    ASSERT_EQ(ratio, std::round(ratio));
    const QImage grabbed = chart.grab().toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(grabbed.devicePixelRatio(), ratio);
    EXPECT_EQ(diagonalMismatch(grabbed, int(ratio)), "");
    chart.repaint();
    EXPECT_EQ(diagonalMismatch(chartpixels::screenPixels(chart), int(ratio)), "");
}

} // namespace
