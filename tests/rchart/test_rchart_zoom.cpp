// Zoom and pan of a shown chart with MouseAction maZoom, driven by real mouse,
// wheel and key events.
//
// The chart (441 x 240, margins 60, 20, 20, 40) sits in a host window at
// (20, 20). Its plot area is columns 60..420 and rows 20..199, so the maps
// run over 360 pixels across and 179 down: pixel px of the plot is widget
// column 60 + px, pixel py is widget row 20 + py, and row 199 shows the low
// end of Y.
#include "rchart/chartexport.h"
#include "rchart/rchart.h"
#include "tests/rchart/chartpixels.h"
#include "tests/support/namedcase.h"

#include <QImage>
#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace {

using testsupport::PrintTo;

using chartpixels::kLeft;
using chartpixels::kTop;
// Distances between the first and last pixel, not pixel counts: columns 60 to 420 are 361 pixels
// but 360 steps. Pixel 0 therefore shows one end of a range and pixel 360 exactly the other.
constexpr int kWidthPx = 360;
constexpr int kHeightPx = 179;

// The ends are kept as plain values even when log is set; the helpers below take the logarithm
// where they need it.
struct Range
{
    double low;
    double high;
    bool log;
};

// The chart's maps written out independently: the transformed value (the
// logarithm on a logarithmic axis) runs linearly over the pixels.
double tr(double v, bool log)
{
    // On a logarithmic axis the value must be above zero, or the result is not finite and spoils
    // every calculation built on it.
    return log ? std::log10(v) : v;
}

// For kLinX, column 90 gives 0.25 + 90 * 360.25 / 360 = 90.3125. For kLogX, four decades over 360
// pixels, column 90 is one decade up from 2.5, that is 25.
double valueAtColumn(const Range& r, double px)
{
    const double s = tr(r.low, r.log) + px * (tr(r.high, r.log) - tr(r.low, r.log)) / kWidthPx;
    return r.log ? std::pow(10.0, s) : s;
}

// The inverse of valueAtColumn. The result keeps its fraction and may lie outside 0 to 360, so a
// test can see how far a value has strayed from its pixel.
double columnOfValue(const Range& r, double v)
{
    return (tr(v, r.log) - tr(r.low, r.log)) / (tr(r.high, r.log) - tr(r.low, r.log)) * kWidthPx;
}

// Rows count down from the top, where Y's high end is.
double valueAtRow(const Range& r, double py)
{
    // Pixel 0 gives the high end and pixel 179 the low end, so the term is subtracted here where
    // valueAtColumn adds it.
    const double s = tr(r.high, r.log) - py * (tr(r.high, r.log) - tr(r.low, r.log)) / kHeightPx;
    return r.log ? std::pow(10.0, s) : s;
}

// The inverse of valueAtRow, again with its fraction and without a limit to the plot.
double rowOfValue(const Range& r, double v)
{
    return (tr(r.high, r.log) - tr(v, r.log)) / (tr(r.high, r.log) - tr(r.low, r.log)) * kHeightPx;
}

void setRange(TRScale& s, const Range& r)
{
    // Logarithmic mode is left first, since it ignores ends that are zero or negative, and entered
    // again only when both new ends are in place.
    s.SetLogarithmic(false);
    // A low end above the old high end pushes that one up, which does no harm because the next
    // call overwrites it.
    s.SetRangeLow(r.low);
    s.SetRangeHigh(r.high);
    s.SetLogarithmic(r.log);
    // A MinRange wider than the wanted range would make a setter move the other end; these checks
    // catch that.
    ASSERT_EQ(s.Logarithmic(), r.log);
    ASSERT_EQ(s.RangeLow(), r.low);
    ASSERT_EQ(s.RangeHigh(), r.high);
}

// Returns a copy, so a range taken before a step can still be compared after the chart has moved
// on.
Range rangeOf(TRScale& s)
{
    return {s.RangeLow(), s.RangeHigh(), s.Logarithmic()};
}

// The owner's settings of every chart here: ranges, a curve, zoom on.
void configure(TRChart& chart, const Range& x, const Range& y)
{
    chart.resize(441, 240);
    setRange(chart.Scale1X(), x);
    setRange(chart.Scale1Y(), y);
    chart.SetDataColor(clBlue);
    chart.PenMoveTo(x.low, y.low);
    // The curve is laid out in pixels and mapped back to values, so it has the same shape on
    // linear and logarithmic axes. Its rows run between 0.1 and 0.9 of the height, about 18 to
    // 161.
    for (int i = 0; i <= 400; ++i) {
        const double t = i / 400.0;
        chart.PenDrawTo(valueAtColumn(x, t * kWidthPx),
                        valueAtRow(y, kHeightPx * (0.5 + 0.4 * std::sin(12 * t))));
    }
}

// The linear ends are exact in binary, so they add no rounding of their own. kLogX spans exactly
// four decades and kLogY a little under four.
const Range kLinX{0.25, 360.5, false};
const Range kLinY{-3.75, 179.125, false};
const Range kLogX{2.5, 25000.0, true};
const Range kLogY{1e-3, 7.5, true};

// Puts a chart into a host window and offers helpers that send input to it in plot pixels. Each
// test calls show() first, because the chart and the spy do not exist before that.
class ChartZoom : public testing::Test
{
protected:
    void show(const Range& x = kLinX, const Range& y = kLinY, TRChart::TMouseAction action = maZoom)
    {
        host.resize(481, 280);
        // The host becomes the parent and deletes the chart with itself, so no test may delete it.
        chart = new TRChart(&host);
        chart->move(20, 20);
        configure(*chart, x, y);
        chart->SetMouseAction(action);
        // Attached after the owner's settings are in place, so the count starts at zero and covers
        // only what the test does.
        spy = std::make_unique<QSignalSpy>(chart, &TRChart::RangesChanged);
        host.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    }

    // Turns plot pixels into widget coordinates: at(100, 50) is (160, 70). Fractions are cut off,
    // so pass whole pixels when the exact position matters.
    static QPoint at(double px, double py) { return {kLeft + int(px), kTop + int(py)}; }

    // Sends the event straight to the chart and returns after it has been handled, so the ranges
    // can be read at once. A delta of 120 is one notch, and a positive one zooms in.
    void wheel(QPoint pos, int delta, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QWheelEvent event(pos, chart->mapToGlobal(QPointF(pos)), QPoint(), QPoint(0, delta),
                          Qt::NoButton, mods, Qt::NoScrollPhase, false);
        QApplication::sendEvent(chart, &event);
    }

    void drag(Qt::MouseButton button, Qt::KeyboardModifiers mods, QPoint from, QPoint to)
    {
        QTest::mousePress(chart, button, mods, from);
        // Two moves, half way and at the end, so a drag that acts on each move takes two steps.
        // Tests that count signals rely on this.
        QTest::mouseMove(chart, (from + to) / 2);
        QTest::mouseMove(chart, to);
        QTest::mouseRelease(chart, button, mods, to);
    }

    void key(Qt::Key k, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QTest::keyClick(chart, k, mods);
    }

    // A click that takes focus and, being under kClickPx, zooms nothing.
    void focusByClick()
    {
        host.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&host));
        QTest::mouseClick(chart, Qt::LeftButton, Qt::NoModifier, at(100, 100));
        ASSERT_TRUE(chart->hasFocus());
    }

    QImage grab() { return chart->grab().toImage().convertToFormat(QImage::Format_RGB32); }

    // Members are destroyed in reverse order: the spy goes first, while the chart it watches is
    // still alive, and then the host takes the chart with it.
    QWidget host;
    TRChart* chart = nullptr;
    std::unique_ptr<QSignalSpy> spy;
};

// Start ranges, the pointer in plot pixels and the wheel delta; the expected result is computed
// from these in the test.
struct WheelCase
{
    const char* name;
    Range x;
    Range y;
    double px;
    double py;
    int delta;
};

class ChartZoomWheel : public ChartZoom, public testing::WithParamInterface<WheelCase>
{
};

// Checks two things at once: the value that was under the pointer is still there, and both spans
// have changed by the factor that the delta calls for.
TEST_P(ChartZoomWheel, KeepsTheValueUnderThePointer)
{
    const WheelCase& c = GetParam();
    show(c.x, c.y);
    // Computed from the ranges before the event, then looked up again in the ranges after it.
    const double vx = valueAtColumn(c.x, c.px);
    const double vy = valueAtRow(c.y, c.py);
    wheel(at(c.px, c.py), c.delta);
    const Range x = rangeOf(chart->Scale1X());
    const Range y = rangeOf(chart->Scale1Y());
    EXPECT_NEAR(columnOfValue(x, vx), c.px, 1e-9);
    EXPECT_NEAR(rowOfValue(y, vy), c.py, 1e-9);
    // The factor is a power of the step: one notch divides the span by kZoomStep, half a notch by
    // its square root, and -240 multiplies it by the step squared.
    const double factor = std::pow(TRChart::kZoomStep, c.delta / 120.0);
    // On a logarithmic axis the span is counted in decades, because zooming scales the logarithms
    // and not the values.
    const auto span = [](const Range& r) { return tr(r.high, r.log) - tr(r.low, r.log); };
    EXPECT_NEAR(span(x) * factor / span(c.x), 1.0, 1e-12);
    EXPECT_NEAR(span(y) * factor / span(c.y), 1.0, 1e-12);
    // One signal for one wheel event, although both axes have changed.
    EXPECT_EQ(spy->count(), 1);
    EXPECT_TRUE(chart->Zoomed());
}

INSTANTIATE_TEST_SUITE_P(Table, ChartZoomWheel,
                         testing::Values(WheelCase{"LinearIn", kLinX, kLinY, 100, 50, 120},
                                         WheelCase{"LinearOut", kLinX, kLinY, 300, 170, -120},
                                         WheelCase{"LinearThreeNotches", kLinX, kLinY, 17, 3, 360},
                                         WheelCase{"HalfNotch", kLinX, kLinY, 180, 90, 60},
                                         WheelCase{"AtTheTopLeftPixel", kLinX, kLinY, 0, 0, 120},
                                         WheelCase{"AtTheBottomRightPixel", kLinX, kLinY, 360, 179,
                                                   -240},
                                         WheelCase{"LogXIn", kLogX, kLinY, 250, 40, 120},
                                         WheelCase{"LogYOut", kLinX, kLogY, 20, 150, -120},
                                         WheelCase{"BothLog", kLogX, kLogY, 333, 11, 240}),
                         testsupport::CaseName());

// A left drag between two plot pixels and which axes it should zoom; an axis along which the drag
// is too short keeps its range.
struct BandCase
{
    const char* name;
    Range y;
    QPoint from; // plot pixels, may lie outside the plot
    QPoint to;
    bool zoomsX;
    bool zoomsY;
};

class ChartZoomBand : public ChartZoom, public testing::WithParamInterface<BandCase>
{
};

// The band's corners, kept within the plot, map through the painter's maps
// of the ranges before the zoom to exactly the new ends.
TEST_P(ChartZoomBand, ZoomsToExactlyItsDataRange)
{
    const BandCase& c = GetParam();
    show(kLinX, c.y);
    // Taken before the drag, because the band is measured on the ranges the user sees while
    // drawing it. The Y map is given its pixels reversed, since row 0 shows the high end.
    const ScaleMap xMap = chart->Scale1X().map(0.0, kWidthPx);
    const ScaleMap yMap = chart->Scale1Y().map(kHeightPx, 0.0);
    const Range x0 = rangeOf(chart->Scale1X());
    const Range y0 = rangeOf(chart->Scale1Y());
    drag(Qt::LeftButton, Qt::NoModifier, at(c.from.x(), c.from.y()), at(c.to.x(), c.to.y()));
    // In BeyondThePlot the corner (420, 230) is held to (360, 179), so that band covers columns
    // 300 to 360 and rows 100 to 179.
    const auto held = [](int v, int last) { return std::clamp(v, 0, last); };
    // Taking the smaller and larger coordinate makes the direction irrelevant: the UpLeft drag
    // from (321, 170) to (7, 2) covers columns 7 to 321 and rows 2 to 170.
    const int left = held(std::min(c.from.x(), c.to.x()), kWidthPx);
    const int right = held(std::max(c.from.x(), c.to.x()), kWidthPx);
    const int top = held(std::min(c.from.y(), c.to.y()), kHeightPx);
    const int bottom = held(std::max(c.from.y(), c.to.y()), kHeightPx);
    const Range x = rangeOf(chart->Scale1X());
    const Range y = rangeOf(chart->Scale1Y());
    if (c.zoomsX) {
        // Exact equality, since the chart is expected to use this very map; the comparisons with a
        // tolerance below check the map itself against the independent formulas.
        EXPECT_EQ(x.low, xMap.valueAt(left));
        EXPECT_EQ(x.high, xMap.valueAt(right));
        EXPECT_NEAR(x.low, valueAtColumn(x0, left), 1e-12 * 360);
        EXPECT_NEAR(x.high, valueAtColumn(x0, right), 1e-12 * 360);
    } else {
        EXPECT_EQ(x.low, x0.low);
        EXPECT_EQ(x.high, x0.high);
    }
    if (c.zoomsY) {
        // Rows count downwards, so the bottom of the band gives the low end and its top the high
        // end.
        EXPECT_EQ(y.low, yMap.valueAt(bottom));
        EXPECT_EQ(y.high, yMap.valueAt(top));
        // Compared as a ratio, which stays meaningful for the small values of a logarithmic axis.
        // The expected value must not be zero.
        EXPECT_NEAR(y.low / valueAtRow(y0, bottom), 1.0, 1e-12);
        EXPECT_NEAR(y.high / valueAtRow(y0, top), 1.0, 1e-12);
    } else {
        EXPECT_EQ(y.low, y0.low);
        EXPECT_EQ(y.high, y0.high);
    }
    // One signal when an axis or both have zoomed, none when the drag counted as a click.
    EXPECT_EQ(spy->count(), c.zoomsX || c.zoomsY ? 1 : 0);
}

// FlatStripZoomsXOnly is 200 pixels wide but 1 high, TallStripZoomsYOnly 2 wide and 140 high.
// ShortDragIsAClick moves 2 pixels each way, so neither axis zooms.
INSTANTIATE_TEST_SUITE_P(
    Table, ChartZoomBand,
    testing::Values(BandCase{"DownRight", kLinY, {50, 30}, {200, 120}, true, true},
                    BandCase{"UpLeft", kLinY, {321, 170}, {7, 2}, true, true},
                    BandCase{"BeyondThePlot", kLinY, {300, 100}, {420, 230}, true, true},
                    BandCase{"LogY", kLogY, {10, 10}, {100, 160}, true, true},
                    BandCase{"FlatStripZoomsXOnly", kLinY, {40, 80}, {240, 81}, true, false},
                    BandCase{"TallStripZoomsYOnly", kLinY, {90, 10}, {92, 150}, false, true},
                    BandCase{"ShortDragIsAClick", kLinY, {90, 90}, {92, 88}, false, false}),
    testsupport::CaseName());

// Drags whose pixels move every value by the same transformed distance.
struct PanCase
{
    const char* name;
    Qt::MouseButton button;
    Qt::KeyboardModifiers mods;
    Range y;
    QPoint by;
};

class ChartZoomPan : public ChartZoom, public testing::WithParamInterface<PanCase>
{
};

// The axis follows the pointer like a sheet of paper: dragging right by 50 pixels lowers both X
// ends by 50 * 360.25 / 360, about 50.03. Unlike a band, a pan is not held to the plot, as
// FarBeyondThePlot shows.
TEST_P(ChartZoomPan, MovesTheRangeByTheDraggedDistance)
{
    const PanCase& c = GetParam();
    show(kLinX, c.y);
    const QPoint from(150, 90);
    drag(c.button, c.mods, at(from.x(), from.y()), at(from.x() + c.by.x(), from.y() + c.by.y()));
    const Range x = rangeOf(chart->Scale1X());
    const Range y = rangeOf(chart->Scale1Y());
    // The value under the press has followed the pointer.
    EXPECT_NEAR(columnOfValue(x, valueAtColumn(kLinX, from.x())), from.x() + c.by.x(), 1e-9);
    EXPECT_NEAR(rowOfValue(y, valueAtRow(c.y, from.y())), from.y() + c.by.y(), 1e-9);
    const double perPx = (kLinX.high - kLinX.low) / kWidthPx;
    EXPECT_NEAR(x.low, kLinX.low - c.by.x() * perPx, 1e-9);
    EXPECT_NEAR(x.high - x.low, kLinX.high - kLinX.low, 1e-9);
    // Only a lower bound, because a pan signals for each move and not once per drag.
    EXPECT_GE(spy->count(), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ChartZoomPan,
    testing::Values(PanCase{"MiddleDrag", Qt::MiddleButton, Qt::NoModifier, kLinY, {50, -20}},
                    PanCase{"ShiftLeftDrag", Qt::LeftButton, Qt::ShiftModifier, kLinY, {-80, 35}},
                    PanCase{"MiddleDragOnLogY", Qt::MiddleButton, Qt::NoModifier, kLogY, {3, 60}},
                    PanCase{
                        "FarBeyondThePlot", Qt::MiddleButton, Qt::NoModifier, kLinY, {900, -700}}),
    testsupport::CaseName());

enum class Restore { Escape, Home, DoubleClick };

// The way back to the home ranges, and the owner's ranges to start from, so that both linear and
// logarithmic homes are restored.
struct RestoreCase
{
    const char* name;
    Restore how;
    Range x;
    Range y;
};

class ChartZoomRestore : public ChartZoom, public testing::WithParamInterface<RestoreCase>
{
};

// After wheel, band, pan and keys, a restore sets the owner's ranges back to
// the bit, and the chart paints as one never zoomed.
TEST_P(ChartZoomRestore, GivesBackTheOwnersRangesAndPixels)
{
    const RestoreCase& c = GetParam();
    show(c.x, c.y);
    // Gives the chart focus for the keys that follow and adds nothing to the signal count.
    focusByClick();
    wheel(at(123, 45), 120);
    drag(Qt::LeftButton, Qt::NoModifier, at(30, 20), at(250, 140));
    drag(Qt::MiddleButton, Qt::NoModifier, at(100, 100), at(141, 77));
    key(Qt::Key_Minus);
    key(Qt::Key_Left);
    key(Qt::Key_Up);
    ASSERT_TRUE(chart->Zoomed());
    // The pan is a step per move: half way, and at the end.
    const int steps = spy->count();
    // One for the wheel, one for the band, two for the pan and one for each of the three keys.
    EXPECT_EQ(steps, 7);
    switch (c.how) {
    case Restore::Escape:
        key(Qt::Key_Escape);
        break;
    case Restore::Home:
        key(Qt::Key_Home);
        break;
    case Restore::DoubleClick:
        QTest::mouseDClick(chart, Qt::LeftButton, Qt::NoModifier, at(200, 100));
        break;
    }
    EXPECT_EQ(spy->count(), steps + 1);
    EXPECT_FALSE(chart->Zoomed());
    // Compared to the bit: the owner's ends must be kept and put back, since undoing the steps by
    // arithmetic would leave rounding errors.
    EXPECT_EQ(chart->Scale1X().RangeLow(), c.x.low);
    EXPECT_EQ(chart->Scale1X().RangeHigh(), c.x.high);
    EXPECT_EQ(chart->Scale1Y().RangeLow(), c.y.low);
    EXPECT_EQ(chart->Scale1Y().RangeHigh(), c.y.high);
    // A second chart with the same owner's settings that receives no input. Any trace of the zoom,
    // such as a stale layout, shows up as a pixel difference.
    TRChart never;
    configure(never, c.x, c.y);
    EXPECT_EQ(chartpixels::firstDifference(
                  grab(), never.grab().toImage().convertToFormat(QImage::Format_RGB32)),
              "");
    key(Qt::Key_Home);
    EXPECT_EQ(spy->count(), steps + 1) << "a restore at home changes nothing";
}

INSTANTIATE_TEST_SUITE_P(Table, ChartZoomRestore,
                         testing::Values(RestoreCase{"Escape", Restore::Escape, kLinX, kLinY},
                                         RestoreCase{"Home", Restore::Home, kLogX, kLinY},
                                         RestoreCase{"DoubleClick", Restore::DoubleClick, kLinX,
                                                     kLogY}),
                         testsupport::CaseName());

// Steps that push a logarithmic axis towards zero or beyond what doubles
// hold, many times over.
enum class Push { WheelOutBottomLeft, WheelOutTopRight, DragUp, DragDown, ArrowsDownLeft, KeyOut };

// One kind of push and how often to repeat it. The count must be high enough to reach the point
// where a further push changes nothing, because the test checks that at its end.
struct ExtremeCase
{
    const char* name;
    Push push;
    int repeats;
};

class ChartZoomExtremes : public ChartZoom, public testing::WithParamInterface<ExtremeCase>
{
protected:
    void push(Push p)
    {
        const QPoint centre = at(180, 90);
        switch (p) {
        case Push::WheelOutBottomLeft:
            // Ten notches out at once. With the pointer in the bottom left corner the low ends
            // stay put and the high ends grow; in the top right corner it is the low ends that
            // fall towards zero.
            wheel(at(0, kHeightPx), -1200);
            break;
        case Push::WheelOutTopRight:
            wheel(at(kWidthPx, 0), -1200);
            break;
        case Push::DragUp:
            // Dragging right and up lowers both ranges. On kLogX, with 90 pixels to a decade, 5000
            // pixels are about 55 decades in a single drag.
            drag(Qt::MiddleButton, Qt::NoModifier, centre, centre + QPoint(5000, -5000));
            break;
        case Push::DragDown:
            drag(Qt::MiddleButton, Qt::NoModifier, centre, centre + QPoint(-5000, 5000));
            break;
        case Push::ArrowsDownLeft:
            key(Qt::Key_Down);
            key(Qt::Key_Left);
            break;
        case Push::KeyOut:
            key(Qt::Key_Minus);
            break;
        }
    }
};

TEST_P(ChartZoomExtremes, LogAxesStayPositiveAndEveryRangeFinite)
{
    const ExtremeCase& c = GetParam();
    show(kLogX, kLogY);
    focusByClick();
    for (int i = 0; i < c.repeats; ++i) {
        // Adds the number of the repeat to a failure message, which tells how far the axis had
        // got.
        SCOPED_TRACE(i);
        push(c.push);
        for (TRScale* s : {&chart->Scale1X(), &chart->Scale1Y()}) {
            // Checked after every push, not only at the end, so that a range which is invalid for
            // a moment and then recovers also fails.
            ASSERT_GT(s->RangeLow(), ScaleMap::kLogFloor);
            ASSERT_LT(s->RangeLow(), s->RangeHigh());
            ASSERT_TRUE(std::isfinite(s->RangeHigh() - s->RangeLow()));
            ASSERT_TRUE(s->Logarithmic());
        }
    }
    // One more push than the loop made. Without this check a repeat count that is too low would
    // pass without ever reaching the stop.
    const int before = spy->count();
    push(c.push);
    EXPECT_EQ(spy->count(), before) << "the steps should have stopped";
}

INSTANTIATE_TEST_SUITE_P(
    Table, ChartZoomExtremes,
    testing::Values(ExtremeCase{"WheelOutAtTheBottomLeft", Push::WheelOutBottomLeft, 300},
                    ExtremeCase{"WheelOutAtTheTopRight", Push::WheelOutTopRight, 300},
                    ExtremeCase{"DragTowardsZero", Push::DragUp, 200},
                    ExtremeCase{"DragTowardsOverflow", Push::DragDown, 200},
                    ExtremeCase{"ArrowsDownAndLeft", Push::ArrowsDownLeft, 4000},
                    ExtremeCase{"KeysOut", Push::KeyOut, 3000}),
    testsupport::CaseName());

// A home range so wide that kZoomOutLimit times its span is more than
// doubles hold: then overflow, not the limit, is what stops zooming out.
TEST_F(ChartZoom, LinearZoomOutStopsBeforeOverflow)
{
    // The home span is 2e307, while the largest double is about 1.8e308, so there is room for less
    // than a factor of ten.
    show({-1e307, 1e307, false}, {-1e307, 1e307, false});
    for (int i = 0; i < 400; ++i)
        wheel(at(0, 179), -120);
    EXPECT_GT(spy->count(), 0) << "it should have zoomed out some way first";
    for (TRScale* s : {&chart->Scale1X(), &chart->Scale1Y()}) {
        EXPECT_TRUE(std::isfinite(s->RangeLow()));
        EXPECT_TRUE(std::isfinite(s->RangeHigh()));
        // The span needs a check of its own: ends of -1e308 and 1e308 are both finite, but their
        // difference is not.
        EXPECT_TRUE(std::isfinite(s->RangeHigh() - s->RangeLow()));
        // The range must have stopped at a wide span, not collapsed or been reset on the way.
        EXPECT_GT(s->RangeHigh() - s->RangeLow(), 1e300);
    }
}

enum class Out { Notches, OneBigTurn, MinusKey };

// Home ranges, the way of zooming out, and the pointer. The pointer is left empty for the key
// rows, where the zoom keeps the plot's centre in place.
struct LimitCase
{
    const char* name;
    Range x;
    Range y;
    Out how;
    QPoint pointer; // plot pixels, for the wheel
};

class ChartZoomOutLimit : public ChartZoom, public testing::WithParamInterface<LimitCase>
{
protected:
    void zoomOut()
    {
        const LimitCase& c = GetParam();
        switch (c.how) {
        case Out::Notches:
            wheel(at(c.pointer.x(), c.pointer.y()), -120);
            break;
        case Out::OneBigTurn:
            // One hundred notches in one event. pushFactor() uses the same hundred as its
            // exponent, so the two must be changed together.
            wheel(at(c.pointer.x(), c.pointer.y()), -12000);
            break;
        case Out::MinusKey:
            key(Qt::Key_Minus);
            break;
        }
    }

    // How much one push widens the span, short of the limit.
    double pushFactor() const
    {
        return GetParam().how == Out::OneBigTurn ? std::pow(TRChart::kZoomStep, 100)
                                                 : TRChart::kZoomStep;
    }

    // The pixel the zoom keeps in place: the pointer's, or the plot's centre.
    QPointF anchor() const
    {
        // The centre is (180, 89.5); the half pixel is why this returns floating-point
        // coordinates.
        const LimitCase& c = GetParam();
        return c.how == Out::MinusKey ? QPointF(kWidthPx / 2.0, kHeightPx / 2.0)
                                      : QPointF(c.pointer);
    }
};

// The width in the units that zooming scales: plain values on a linear axis, decades on a
// logarithmic one.
double span(const Range& r)
{
    return tr(r.high, r.log) - tr(r.low, r.log);
}

// Zoomed in first, so that the limit is seen to count from the home range
// and not from where zooming out starts; the value at the anchor stays put
// through every step, the last one that lands on the limit included, and
// no step follows that one.
TEST_P(ChartZoomOutLimit, StopsAtTheLimitTimesTheHomeSpan)
{
    const LimitCase& c = GetParam();
    show(c.x, c.y);
    focusByClick();
    key(Qt::Key_Plus);
    key(Qt::Key_Plus);
    // Read after the two plus keys: those zoom about the centre and so change the value found
    // under a pointer elsewhere.
    const double vx = valueAtColumn(rangeOf(chart->Scale1X()), anchor().x());
    const double vy = valueAtRow(rangeOf(chart->Scale1Y()), anchor().y());
    // Forgets the two steps inwards, so that the count below covers only the steps outwards.
    spy->clear();
    for (int i = 0; i < 40; ++i)
        zoomOut();
    // The whole way out: the two steps taken inwards have to be undone before the limit is counted
    // from the home span.
    const double toTheLimit = TRChart::kZoomOutLimit * TRChart::kZoomStep * TRChart::kZoomStep;
    // The number of pushes needed, rounded up, because the last one is cut short to land on the
    // limit. The remaining pushes of the loop must add nothing, or the count would be too high.
    EXPECT_EQ(spy->count(), int(std::ceil(std::log(toTheLimit) / std::log(pushFactor()))));
    const Range x = rangeOf(chart->Scale1X());
    const Range y = rangeOf(chart->Scale1Y());
    // Measured against the home span of the case, not against the zoomed-in span from which
    // zooming out began.
    EXPECT_NEAR(span(x) / span(c.x), TRChart::kZoomOutLimit, 1e-9);
    EXPECT_NEAR(span(y) / span(c.y), TRChart::kZoomOutLimit, 1e-9);
    EXPECT_NEAR(columnOfValue(x, vx), anchor().x(), 1e-6);
    EXPECT_NEAR(rowOfValue(y, vy), anchor().y(), 1e-6);
    EXPECT_TRUE(chart->Zoomed());
    const int before = spy->count();
    zoomOut();
    EXPECT_EQ(spy->count(), before) << "a step beyond the limit should change nothing";
    // The ends must be identical, not just close, so a refused step may not shift the range by a
    // rounding error.
    EXPECT_EQ(chart->Scale1X().RangeLow(), x.low);
    EXPECT_EQ(chart->Scale1Y().RangeHigh(), y.high);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ChartZoomOutLimit,
    testing::Values(LimitCase{"LinearByNotches", kLinX, kLinY, Out::Notches, {100, 50}},
                    LimitCase{"LinearInOneTurn", kLinX, kLinY, Out::OneBigTurn, {300, 170}},
                    LimitCase{"LinearByKeys", kLinX, kLinY, Out::MinusKey, {}},
                    LimitCase{"LogXInDecades", kLogX, kLinY, Out::Notches, {250, 40}},
                    LimitCase{"LogYAtTheTopEdge", kLinX, kLogY, Out::OneBigTurn, {20, 0}},
                    LimitCase{"BothLogByKeys", kLogX, kLogY, Out::MinusKey, {}},
                    // Pointers where the step onto the limit rounds to a hair
                    // short of it, on both axes.
                    LimitCase{"LinearLandingRoundsShort", kLinX, kLinY, Out::Notches, {57, 31}},
                    LimitCase{"BothLogLandingRoundsShort", kLogX, kLogY, Out::Notches, {57, 31}}),
    testsupport::CaseName());

// An owner's range makes a new home, and the limit follows it: the axis
// already at its limit stays there while the other zooms out to its own.
TEST_F(ChartZoom, OwnersNewHomeMovesTheLimit)
{
    show();
    for (int i = 0; i < 20; ++i)
        wheel(at(180, 90), -120);
    const Range x = rangeOf(chart->Scale1X());
    // Makes sure that X really is at its limit; otherwise the exact comparison at the end would
    // prove nothing.
    ASSERT_NEAR(span(x) / span(kLinX), TRChart::kZoomOutLimit, 1e-9);
    const Range home{-10, 30, false};
    // Uses the owner's setters, which makes -10 to 30 the new home of Y; its limit now counts from
    // a span of 40.
    setRange(chart->Scale1Y(), home);
    for (int i = 0; i < 20; ++i)
        wheel(at(180, 90), -120);
    // X must not creep while Y still zooms: a step that moves one axis has to leave the other bit
    // for bit as it was.
    EXPECT_EQ(chart->Scale1X().RangeLow(), x.low);
    EXPECT_EQ(chart->Scale1X().RangeHigh(), x.high);
    EXPECT_NEAR(span(rangeOf(chart->Scale1Y())) / span(home), TRChart::kZoomOutLimit, 1e-9);
}

// Zooming in lands on MinRange and stops there, the value under the pointer
// kept in proportion.
TEST_F(ChartZoom, MinRangeStopsZoomingIn)
{
    show();
    // Both minimum spans are well below the current spans of 360.25 and 182.875, so these calls
    // move no end.
    chart->Scale1X().SetMinRange(2.0);
    chart->Scale1Y().SetMinRange(0.5);
    const double vx = valueAtColumn(kLinX, 90);
    for (int i = 0; i < 60; ++i) {
        wheel(at(90, 60), 240);
        // No tolerance here: even a rounding error that brings the span just under the minimum
        // counts as a failure.
        ASSERT_GE(chart->Scale1X().RangeHigh() - chart->Scale1X().RangeLow(), 2.0);
        ASSERT_GE(chart->Scale1Y().RangeHigh() - chart->Scale1Y().RangeLow(), 0.5);
    }
    const Range x = rangeOf(chart->Scale1X());
    EXPECT_NEAR(x.high - x.low, 2.0, 1e-12);
    EXPECT_NEAR(chart->Scale1Y().RangeHigh() - chart->Scale1Y().RangeLow(), 0.5, 1e-12);
    // When the last step is cut short to fit the minimum, both ends must give way in proportion,
    // or the value would slide away from column 90.
    EXPECT_NEAR(columnOfValue(x, vx), 90, 1e-6);
    const int before = spy->count();
    wheel(at(90, 60), 120);
    EXPECT_EQ(spy->count(), before);
}

// What the main window's charts do: nothing reaches the ranges.
TEST_F(ChartZoom, MouseActionNoneIgnoresEverything)
{
    show(kLinX, kLinY, maNone);
    const Qt::FocusPolicy policy = chart->focusPolicy();
    const QImage before = grab();
    wheel(at(100, 100), 120);
    drag(Qt::LeftButton, Qt::NoModifier, at(20, 20), at(200, 150));
    drag(Qt::MiddleButton, Qt::NoModifier, at(20, 20), at(200, 150));
    drag(Qt::LeftButton, Qt::ShiftModifier, at(20, 20), at(200, 150));
    QTest::mouseDClick(chart, Qt::LeftButton, Qt::NoModifier, at(100, 100));
    // Focus is set by hand, since without a mouse action a click does not bring it.
    chart->setFocus();
    for (Qt::Key k : {Qt::Key_Plus, Qt::Key_Equal, Qt::Key_Minus, Qt::Key_Left, Qt::Key_Right,
                      Qt::Key_Up, Qt::Key_Down, Qt::Key_Home, Qt::Key_Escape})
        key(k);
    EXPECT_EQ(spy->count(), 0);
    EXPECT_FALSE(chart->Zoomed());
    EXPECT_EQ(rangeOf(chart->Scale1X()).low, kLinX.low);
    EXPECT_EQ(rangeOf(chart->Scale1X()).high, kLinX.high);
    EXPECT_EQ(rangeOf(chart->Scale1Y()).low, kLinY.low);
    EXPECT_EQ(rangeOf(chart->Scale1Y()).high, kLinY.high);
    EXPECT_EQ(chart->focusPolicy(), policy);
    // The picture is compared as well as the ranges, which would catch a selection band left
    // behind by one of the drags.
    EXPECT_EQ(chartpixels::firstDifference(grab(), before), "");
}

// Zooming needs focus for its keys, so it adds click focus and later gives back the policy found
// before. StrongFocus already includes clicks and must survive the round trip.
TEST_F(ChartZoom, ZoomAddsClickFocusAndNoneTakesItBack)
{
    show(kLinX, kLinY, maNone);
    EXPECT_EQ(chart->focusPolicy(), Qt::NoFocus);
    chart->SetMouseAction(maZoom);
    EXPECT_EQ(chart->focusPolicy(), Qt::ClickFocus);
    chart->SetMouseAction(maNone);
    EXPECT_EQ(chart->focusPolicy(), Qt::NoFocus);
    chart->setFocusPolicy(Qt::StrongFocus);
    chart->SetMouseAction(maZoom);
    chart->SetMouseAction(maNone);
    EXPECT_EQ(chart->focusPolicy(), Qt::StrongFocus);
}

TEST_F(ChartZoom, SignalsOncePerUserStepAndNeverForTheOwner)
{
    show();
    focusByClick();
    struct Step
    {
        const char* name;
        std::function<void()> act;
        int emitted;
    };
    // The steps share one chart and build on each other, so their order matters. The owner's calls
    // make a new home of each axis, which is why the Escape after them has nothing to restore and
    // stays silent.
    const std::vector<Step> steps = {
        {"wheel", [&] { wheel(at(10, 10), 120); }, 1},
        {"plus key", [&] { key(Qt::Key_Plus); }, 1},
        {"equal key", [&] { key(Qt::Key_Equal); }, 1},
        {"right key", [&] { key(Qt::Key_Right); }, 1},
        {"down key", [&] { key(Qt::Key_Down); }, 1},
        {"band", [&] { drag(Qt::LeftButton, Qt::NoModifier, at(10, 10), at(100, 100)); }, 1},
        {"owner low", [&] { chart->Scale1X().SetRangeLow(-5); }, 0},
        {"owner high", [&] { chart->Scale1Y().SetRangeHigh(500); }, 0},
        {"owner log", [&] { chart->Scale1X().SetLogarithmic(false); }, 0},
        {"wheel without delta", [&] { wheel(at(10, 10), 0); }, 0},
        {"wheel outside the plot", [&] { wheel(QPoint(5, 5), 120); }, 0},
        {"restore after the owner took both axes", [&] { key(Qt::Key_Escape); }, 0},
        {"wheel again", [&] { wheel(at(300, 150), -120); }, 1},
        {"restore", [&] { key(Qt::Key_Escape); }, 1},
        {"restore at home", [&] { key(Qt::Key_Escape); }, 0},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        // Cleared before each step, so that a wrong count is reported for the step that caused it
        // and does not carry over.
        spy->clear();
        s.act();
        EXPECT_EQ(spy->count(), s.emitted);
    }
}

// An owner's range set while zoomed becomes that axis's home; the other axis
// stays zoomed and restores to its own home.
TEST_F(ChartZoom, OwnersRangeWhileZoomedBecomesHome)
{
    show();
    wheel(at(100, 100), 240);
    chart->Scale1Y().SetRangeLow(-50);
    chart->Scale1Y().SetRangeHigh(50);
    // Still zoomed because of X alone; Y counts as being at home since the owner set it.
    EXPECT_TRUE(chart->Zoomed());
    QTest::mouseDClick(chart, Qt::LeftButton, Qt::NoModifier, at(100, 100));
    EXPECT_EQ(chart->Scale1X().RangeLow(), kLinX.low);
    EXPECT_EQ(chart->Scale1X().RangeHigh(), kLinX.high);
    // The restore must leave the owner's new range alone and not bring back the one from before
    // the zoom.
    EXPECT_EQ(chart->Scale1Y().RangeLow(), -50);
    EXPECT_EQ(chart->Scale1Y().RangeHigh(), 50);
    EXPECT_FALSE(chart->Zoomed());
}

// The read-out marks the item under the pointer on the zoomed ranges; image
// exports show the zoomed picture; the items stay as they were.
TEST_F(ChartZoom, ReadoutAndExportsFollowTheZoom)
{
    show();
    const int items = chart->ItemCount();
    // Not the X of any point of the curve, so a formatter that was never called cannot pass for a
    // hit.
    double marked = -1;
    chart->SetCursorFormatter([&](const CursorItem& item) {
        marked = item.x;
        return QStringLiteral("x");
    });
    drag(Qt::LeftButton, Qt::NoModifier, at(100, 20), at(160, 150));
    const Range x = rangeOf(chart->Scale1X());
    // The band covers 60 of 360 columns, about 60 units of X. This confirms that the zoom took
    // place before the picture is used.
    ASSERT_LT(x.high - x.low, 100);
    // Taken before the read-out is switched on, so that no cursor mark gets into the comparison
    // with the export.
    const QImage shown = grab();
    EXPECT_EQ(
        chartpixels::firstDifference(
            chartexport::renderImage(*chart, 1.0).convertToFormat(QImage::Format_RGB32), shown),
        "");
    // Zooming and exporting only change the view: no item may be dropped or added for the part
    // that is shown.
    EXPECT_EQ(chart->ItemCount(), items);
    chart->SetCursorReadout(true);
    QTest::mouseMove(chart, at(200, 90));
    QCoreApplication::processEvents();
    EXPECT_GE(chart->CursorIndex(), 0);
    // Items lie 360.25 / 400 apart in X.
    EXPECT_NEAR(marked, valueAtColumn(x, 200), 0.5);
}

} // namespace
