// Every setting of a chart that draws: with AutoRedraw on, the window shows
// it as soon as the setter returns, exactly as a chart given the setting
// before it was shown; and settings given in any order give the same pixels.
//
// "Shows" is read from the window's backing store (what the screen gets)
// without running the event loop, so a setter that only schedules a paint,
// or paints from a stale layout, fails here even though grab() would paint
// afresh.
#include "rchart/rchart.h"
#include "tests/rchart/chartpixels.h"
#include "tests/support/namedcase.h"

#include <QImage>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <numeric>
#include <ostream>
#include <vector>

namespace {

using chartpixels::firstDifference;
using chartpixels::screenPixels;
using testsupport::PrintTo;

// What every case starts from: a caption, a shadow and a curve, so that each
// setting has something to change.
void setUpBase(TRChart& chart)
{
    // Both charts of a comparison go through this function, so they have equal size and equal
    // content before the setting under test is applied.
    chart.resize(441, 240);
    chart.SetCaption(QStringLiteral("Input Signal"));
    // Without a shadow the ShadowColor row would have nothing to recolour, and its test would stop
    // at the check for a visible change.
    chart.SetShadowWidth(3);
    chart.Scale1X().SetRangeHigh(500);
    chart.Scale1Y().SetRange(-40, 40);
    chart.SetDataColor(clBlue);
    chart.PenMoveTo(0, 0);
    // Draws 100 points, at 1, 6 and so on up to 496. The amplitude of 30 stays inside the Y range
    // of -40 to 40, so the curve is not cut off at the top or bottom.
    for (int i = 1; i <= 500; i += 5)
        chart.PenDrawTo(i, 30 * std::sin(0.05 * i));
}

QFont bigFont()
{
    QFont font(QStringLiteral("DejaVu Sans"));
    // A pixel size does not depend on the screen's resolution, as a point size would.
    font.setPixelSize(16);
    font.setBold(true);
    return font;
}

// Paints the chart afresh into an image, whether or not it has ever been shown; that lets a hidden
// chart supply the expected picture. The fixed format puts the images on the same footing for
// comparison.
QImage grabbed(TRChart& chart)
{
    return chart.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// A named change to a chart. The same row is applied to a hidden chart to get the expected picture
// and to a shown one to test it, so it must not depend on anything outside the chart.
struct ChartSettingCase
{
    const char* name;
    // A plain function pointer: the lambdas in the tables convert to it only as long as they
    // capture nothing.
    void (*apply)(TRChart&);
};

// One row per setter that draws, each to a value other than the base's.
const ChartSettingCase kDrawingSettings[] = {
    {"Caption", [](TRChart& c) { c.SetCaption(QStringLiteral("Magnitude")); }},
    {"CaptionAlignmentCenter", [](TRChart& c) { c.SetCaptionAlignment(taCenter); }},
    {"CaptionAlignmentLeft", [](TRChart& c) { c.SetCaptionAlignment(taLeftJustify); }},
    {"CaptionAnchorHoriz", [](TRChart& c) { c.SetCaptionAnchorHoriz(cahLeft); }},
    {"CaptionAnchorVert", [](TRChart& c) { c.SetCaptionAnchorVert(cavBottom); }},
    {"CaptionPosX", [](TRChart& c) { c.SetCaptionPosX(-40); }},
    {"CaptionPosY", [](TRChart& c) { c.SetCaptionPosY(-19); }},
    {"MarginLeft", [](TRChart& c) { c.SetMarginLeft(80); }},
    {"MarginRight", [](TRChart& c) { c.SetMarginRight(35); }},
    {"MarginTop", [](TRChart& c) { c.SetMarginTop(30); }},
    {"MarginBottom", [](TRChart& c) { c.SetMarginBottom(55); }},
    {"GridStyleLines", [](TRChart& c) { c.SetGridStyle(gsLines); }},
    {"GridStyleNone", [](TRChart& c) { c.SetGridStyle(gsNone); }},
    {"GridColor", [](TRChart& c) { c.SetGridColor(clRed); }},
    {"ChartColor", [](TRChart& c) { c.SetChartColor(0xFFFFE0); }},
    {"WindColor", [](TRChart& c) { c.SetWindColor(0xE0E8FF); }},
    {"ChartFrameColor", [](TRChart& c) { c.SetChartFrameColor(clRed); }},
    {"ShadowWidth", [](TRChart& c) { c.SetShadowWidth(7); }},
    {"ShadowColor", [](TRChart& c) { c.SetShadowColor(clRed); }},
    {"Legend",
     [](TRChart& c) {
         c.SetLegend({{QStringLiteral("sine"), clBlue}});
     }},
    {"Scale1XLocationTop", [](TRChart& c) { c.Scale1X().SetScaleLocation(slTop); }},
    {"Scale1YLocationRight", [](TRChart& c) { c.Scale1Y().SetScaleLocation(slRight); }},
    {"Scale1YHidden", [](TRChart& c) { c.Scale1Y().SetVisible(false); }},
    {"Scale2XShown", [](TRChart& c) { c.Scale2X().SetVisible(true); }},
    {"Scale2YShown", [](TRChart& c) { c.Scale2Y().SetVisible(true); }},
    {"Scale4YShown",
     [](TRChart& c) {
         // The range is set before the axis appears, so both calls together lead to one final
         // picture, and that is what gets compared.
         c.Scale4Y().SetRange(5, 6);
         c.Scale4Y().SetVisible(true);
     }},
    {"Scale1XRangeHigh", [](TRChart& c) { c.Scale1X().SetRangeHigh(250); }},
    {"Scale1XRangeLow", [](TRChart& c) { c.Scale1X().SetRangeLow(100); }},
    {"Scale1YRange", [](TRChart& c) { c.Scale1Y().SetRange(-100, 100); }},
    {"Scale1YMinRange", [](TRChart& c) { c.Scale1Y().SetMinRange(200); }},
    {"Scale1YLogarithmic",
     [](TRChart& c) {
         // The range has to come first: the base's low end is -40, and a scale ignores the switch
         // to logarithmic while its low end is not positive.
         c.Scale1Y().SetRange(0.01, 100);
         c.Scale1Y().SetLogarithmic(true);
     }},
    {"Scale1XMinTicks", [](TRChart& c) { c.Scale1X().SetMinTicks(12); }},
    {"Scale1XShortTicks", [](TRChart& c) { c.Scale1X().SetShortTicks(true); }},
    {"Scale1YLabelType", [](TRChart& c) { c.Scale1Y().SetLabelType(ftNoFigs); }},
    {"Scale1YDecPlaces", [](TRChart& c) { c.Scale1Y().SetDecPlaces(2); }},
    {"Scale1XFont", [](TRChart& c) { c.Scale1X().SetFont(bigFont()); }},
    {"Scale1YFontColor", [](TRChart& c) { c.Scale1Y().SetFontColor(clRed); }},
    {"Scale1XScaleColor", [](TRChart& c) { c.Scale1X().SetScaleColor(clRed); }},
};

// Settings that by contract draw nothing by themselves.
const ChartSettingCase kSilentSettings[] = {
    {"DataColor", [](TRChart& c) { c.SetDataColor(clRed); }},
    {"AllocSize", [](TRChart& c) { c.SetAllocSize(7); }},
    {"Decimation", [](TRChart& c) { c.SetDecimation(true); }},
    {"MouseAction", [](TRChart& c) { c.SetMouseAction(maZoom); }},
    {"CursorReadoutWithoutMouse", [](TRChart& c) { c.SetCursorReadout(true); }},
    {"AutoRedrawOff", [](TRChart& c) { c.SetAutoRedraw(false); }},
};

// Shared by the tests that change a chart while it is on the screen. It hands back the picture
// before the change, which they use either as proof of a difference or as the expected result.
class ShownSettingsChart : public testing::Test
{
protected:
    // A top-level chart set up as the base and exposed; its window's pixels
    // as they stand.
    QImage show(TRChart& chart)
    {
        setUpBase(chart);
        chart.show();
        // EXPECT and not ASSERT, because a fatal assertion can only be used in a function that
        // returns void.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&chart));
        // Read only after exposure, since before that the window need not have painted anything.
        const QImage pixels = screenPixels(chart);
        EXPECT_FALSE(pixels.isNull());
        return pixels;
    }
};

// The fixture base already derives from testing::Test, so the parameter comes in through
// WithParamInterface; TestWithParam would bring in a second Test base.
class DrawingSetting : public ShownSettingsChart,
                       public testing::WithParamInterface<ChartSettingCase>
{
};

// The expected picture comes from a chart that got the setting while hidden. A second chart is
// shown with the base only, then given the same setting, and must end up with the same pixels.
TEST_P(DrawingSetting, ShowsAtOnceAsIfSetBeforehand)
{
    TRChart fresh;
    setUpBase(fresh);
    GetParam().apply(fresh);
    const QImage expected = grabbed(fresh);

    TRChart chart;
    const QImage before = show(chart);
    // Guards against an empty pass: if the setting had no visible effect, a shown chart that
    // failed to repaint would still match the expected picture.
    ASSERT_NE(firstDifference(expected, before), "") << "the setting changes nothing visible";
    GetParam().apply(chart);
    // Nothing may run between the setter and this read. Processing events here would let a paint
    // that was merely scheduled catch up and hide the failure.
    EXPECT_EQ(firstDifference(screenPixels(chart), expected), "");
    // Tells two failures apart: if only the check above fails, the window was not updated in time;
    // if this one fails too, the chart's state or its painting is wrong.
    EXPECT_EQ(firstDifference(grabbed(chart), expected), "");
}

INSTANTIATE_TEST_SUITE_P(Table, DrawingSetting, testing::ValuesIn(kDrawingSettings),
                         testsupport::CaseName());

// The counterpart of DrawingSetting for rows where the picture must stay as it was; a row belongs
// in one table or the other.
class SilentSetting : public ShownSettingsChart,
                      public testing::WithParamInterface<ChartSettingCase>
{
};

// Needs no second chart, because the picture taken before the call is itself the expected result.
TEST_P(SilentSetting, ChangesNoPixel)
{
    TRChart chart;
    const QImage before = show(chart);
    GetParam().apply(chart);
    EXPECT_EQ(firstDifference(screenPixels(chart), before), "");
    // A fresh paint must agree as well; otherwise the setting would show up later, at the next
    // repaint.
    EXPECT_EQ(firstDifference(grabbed(chart), before), "");
}

INSTANTIATE_TEST_SUITE_P(Table, SilentSetting, testing::ValuesIn(kSilentSettings),
                         testsupport::CaseName());

// Settings that together touch layout, scales, captions and colours; each
// is valid whatever was set before it.
const ChartSettingCase kMixedSettings[] = {
    {"MarginLeft", [](TRChart& c) { c.SetMarginLeft(75); }},
    {"MarginTop", [](TRChart& c) { c.SetMarginTop(32); }},
    {"MarginRight", [](TRChart& c) { c.SetMarginRight(45); }},
    {"MarginBottom", [](TRChart& c) { c.SetMarginBottom(50); }},
    {"Caption", [](TRChart& c) { c.SetCaption(QStringLiteral("Magnitude Spectrum")); }},
    {"CaptionAlignment", [](TRChart& c) { c.SetCaptionAlignment(taCenter); }},
    {"CaptionAnchorHoriz", [](TRChart& c) { c.SetCaptionAnchorHoriz(cahChartLeft); }},
    {"CaptionAnchorVert", [](TRChart& c) { c.SetCaptionAnchorVert(cavChartBottom); }},
    {"CaptionPosX", [](TRChart& c) { c.SetCaptionPosX(150); }},
    {"CaptionPosY", [](TRChart& c) { c.SetCaptionPosY(25); }},
    {"GridStyle", [](TRChart& c) { c.SetGridStyle(gsLines); }},
    {"GridColor", [](TRChart& c) { c.SetGridColor(0x80C080); }},
    {"ChartColor", [](TRChart& c) { c.SetChartColor(0xFFFFE0); }},
    {"WindColor", [](TRChart& c) { c.SetWindColor(0xE0E8FF); }},
    {"ChartFrameColor", [](TRChart& c) { c.SetChartFrameColor(clRed); }},
    {"ShadowWidth", [](TRChart& c) { c.SetShadowWidth(5); }},
    {"ShadowColor", [](TRChart& c) { c.SetShadowColor(0x404040); }},
    {"Legend",
     [](TRChart& c) {
         // No two rows of this table may write the same setting. If they did, the one applied last
         // would win and the pixels would rightly depend on the order.
         c.SetLegend({{QStringLiteral("sine"), clBlue}});
     }},
    {"Scale1XLocation", [](TRChart& c) { c.Scale1X().SetScaleLocation(slTop); }},
    {"Scale1XRange", [](TRChart& c) { c.Scale1X().SetRange(50, 450); }},
    {"Scale1XShortTicks", [](TRChart& c) { c.Scale1X().SetShortTicks(true); }},
    {"Scale1XFont", [](TRChart& c) { c.Scale1X().SetFont(bigFont()); }},
    {"Scale1YLogarithmic",
     [](TRChart& c) {
         // The row brings its own positive range, so the switch takes effect at any place in the
         // order; no other row touches the range of this axis.
         c.Scale1Y().SetRange(0.01, 100);
         c.Scale1Y().SetLogarithmic(true);
     }},
    {"Scale1YFontColor", [](TRChart& c) { c.Scale1Y().SetFontColor(clRed); }},
    {"Scale1YScaleColor", [](TRChart& c) { c.Scale1Y().SetScaleColor(clBlue); }},
    {"Scale1YDecPlaces", [](TRChart& c) { c.Scale1Y().SetDecPlaces(3); }},
    {"Scale2YShown", [](TRChart& c) { c.Scale2Y().SetVisible(true); }},
    {"Scale2YMinTicks", [](TRChart& c) { c.Scale2Y().SetMinTicks(9); }},
};
// Follows the table, now 28 rows, and is the length that every order must have.
constexpr int kMixedCount = int(std::size(kMixedSettings));

// An order is given as a function that builds a permutation of the indices 0 to kMixedCount - 1,
// so it adapts when rows are added to the settings table.
struct OrderCase
{
    const char* name;
    std::vector<int> (*order)();
};

// The identity order 0, 1, 2 and so on, from which the reversed and the partitioned orders are
// made.
std::vector<int> inOrder()
{
    std::vector<int> order(kMixedCount);
    std::iota(order.begin(), order.end(), 0);
    return order;
}

const OrderCase kOrders[] = {
    {"AsListed", inOrder},
    {"Reversed",
     [] {
         std::vector<int> order = inOrder();
         std::reverse(order.begin(), order.end());
         return order;
     }},
    {"OddsThenEvens",
     [] {
         std::vector<int> order = inOrder();
         // Gives 1, 3, ... 27, 0, 2, ... 26. The stable variant keeps the order within each group,
         // so the sequence is the same with any standard library.
         std::stable_partition(order.begin(), order.end(), [](int i) { return i % 2 == 1; });
         return order;
     }},
    {"StridedByFive",
     [] {
         std::vector<int> order;
         // With 28 rows this runs 0, 5, 10, 15, 20, 25, 2, 7 and so on, which separates rows that
         // are neighbours in the table.
         for (int i = 0; i < kMixedCount; ++i)
             order.push_back(i * 5 % kMixedCount);
         return order;
     }},
};

// Shows the chart through the shared fixture and takes the order from the parameter; the settings
// themselves are the same for each case.
class SettingOrder : public ShownSettingsChart, public testing::WithParamInterface<OrderCase>
{
};

// The pixels of the settings given before the chart is shown, as listed,
// against those given in another order while it is shown.
TEST_P(SettingOrder, GivesTheSamePixels)
{
    // Holds for 28 rows. With 30 rows the stride would only reach the indices 0, 5, 10, 15, 20 and
    // 25, each of them five times.
    static_assert(std::gcd(5, kMixedCount) == 1, "the stride must visit every setting");
    TRChart fresh;
    setUpBase(fresh);
    // The reference is always built in table order, so the AsListed case differs from it only in
    // that its chart is already on the screen.
    for (const ChartSettingCase& s : kMixedSettings)
        s.apply(fresh);
    const QImage expected = grabbed(fresh);

    TRChart chart;
    // The returned picture is not needed here; the call serves to set up the base and expose the
    // window before any setting is applied.
    show(chart);
    const std::vector<int> order = GetParam().order();
    // Catches an order that drops or adds entries before its indices are used. It does not notice
    // a repeated index, so a new order must be a true permutation.
    ASSERT_EQ(int(order.size()), kMixedCount);
    for (int i : order)
        kMixedSettings[i].apply(chart);
    // Compared only after the last setting: pictures in between may differ from order to order,
    // the final one may not.
    EXPECT_EQ(firstDifference(screenPixels(chart), expected), "");
    EXPECT_EQ(firstDifference(grabbed(chart), expected), "");
}

INSTANTIATE_TEST_SUITE_P(Table, SettingOrder, testing::ValuesIn(kOrders), testsupport::CaseName());

} // namespace
