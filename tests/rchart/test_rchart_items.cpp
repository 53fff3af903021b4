// The item list of a chart and when the chart repaints.
#include "rchart/rchart.h"

#include "tests/support/namedcase.h"

#include <QPaintEvent>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>

namespace {

using testsupport::PrintTo;

// Capacity grows by whole blocks, not by doubling: one move and 2048 draws make 2049 items, which
// need three blocks of 1000. Doubling would give 4000.
TEST(ChartItems, CountAndGrowInBlocksOfAllocSize)
{
    TRChart chart;
    EXPECT_EQ(chart.AllocSize(), 1000);
    EXPECT_EQ(chart.ItemCount(), 0);
    chart.PenMoveTo(0, 0);
    EXPECT_EQ(chart.ItemCapacity(), 1000);
    for (int i = 1; i <= 2048; ++i)
        chart.PenDrawTo(i, i);
    EXPECT_EQ(chart.ItemCount(), 2049);
    EXPECT_EQ(chart.ItemCapacity(), 3000);
}

// The 1025 items need a second block, so the capacity of 1000 at the end shows that a cleared list
// starts again from one block rather than from its former size.
TEST(ChartItems, ClearPlotReleasesTheList)
{
    TRChart chart;
    for (int i = 0; i < 1025; ++i)
        chart.PenDrawTo(i, i);
    chart.ClearPlot();
    EXPECT_EQ(chart.ItemCount(), 0);
    EXPECT_EQ(chart.ItemCapacity(), 0);
    chart.PenMoveTo(1, 1);
    EXPECT_EQ(chart.ItemCount(), 1);
    EXPECT_EQ(chart.ItemCapacity(), 1000);
}

// Seven items fill the first block exactly; the eighth, the last draw of the loop, brings in the
// second.
TEST(ChartItems, SmallBlocks)
{
    TRChart chart;
    chart.SetAllocSize(7);
    chart.PenMoveTo(0, 0);
    EXPECT_EQ(chart.ItemCapacity(), 7);
    for (int i = 0; i < 7; ++i)
        chart.PenDrawTo(i, 0);
    EXPECT_EQ(chart.ItemCount(), 8);
    EXPECT_EQ(chart.ItemCapacity(), 14);
}

// A rejected size leaves the last accepted one, 7, in force and does not restore the default of
// 1000. The capacity shows that the list really uses it.
TEST(ChartItems, AllocSizeBelowOneIgnored)
{
    TRChart chart;
    chart.SetAllocSize(7);
    chart.SetAllocSize(0);
    EXPECT_EQ(chart.AllocSize(), 7);
    chart.SetAllocSize(-5);
    EXPECT_EQ(chart.AllocSize(), 7);
    chart.PenMoveTo(0, 0);
    EXPECT_EQ(chart.ItemCapacity(), 7);
}

// Only the two pen calls count as items; the caption, range and colour calls do not. In turn
// ClearPlot drops the items and leaves those settings alone.
TEST(ChartItems, ItemsAndSettingsIndependent)
{
    TRChart chart;
    chart.PenMoveTo(0, 0);
    chart.PenDrawTo(1, 1);
    chart.SetCaption(QStringLiteral("FFT "));
    chart.Scale1Y().SetRangeHigh(50000);
    chart.SetDataColor(clRed);
    EXPECT_EQ(chart.ItemCount(), 2);
    chart.ClearPlot();
    EXPECT_EQ(chart.Caption(), QStringLiteral("FFT "));
    EXPECT_EQ(chart.Scale1Y().RangeHigh(), 50000);
    EXPECT_EQ(chart.DataColor(), clRed);
}

TEST(ChartSettings, DefaultsAreThoseOfTheWindowsCharts)
{
    TRChart chart;
    EXPECT_EQ(chart.MarginLeft(), 60);
    EXPECT_EQ(chart.MarginRight(), 20);
    EXPECT_EQ(chart.MarginTop(), 20);
    EXPECT_EQ(chart.MarginBottom(), 40);
    EXPECT_EQ(chart.CaptionAlignment(), taRightJustify);
    EXPECT_EQ(chart.CaptionAnchorHoriz(), cahChartRight);
    EXPECT_EQ(chart.CaptionAnchorVert(), cavChartTop);
    EXPECT_EQ(chart.CaptionPosX(), 0);
    EXPECT_EQ(chart.CaptionPosY(), -16);
    EXPECT_EQ(chart.GridStyle(), gsDotLines);
    EXPECT_EQ(chart.GridColor(), clSilver);
    EXPECT_EQ(chart.MouseAction(), maNone);
    EXPECT_EQ(chart.ChartColor(), clWhite);
    EXPECT_EQ(chart.WindColor(), clBtnFace);
    EXPECT_EQ(chart.ChartFrameColor(), clBlack);
    EXPECT_EQ(chart.ShadowWidth(), 0);
    EXPECT_EQ(chart.Scale1X().ScaleLocation(), slBottom);
    EXPECT_EQ(chart.Scale1Y().ScaleLocation(), slLeft);
    EXPECT_TRUE(chart.Scale1X().Visible());
    EXPECT_TRUE(chart.Scale1Y().Visible());
    // Only the first X and Y scales are shown on a new chart; the other six have to be made
    // visible.
    for (TRScale* s : {&chart.Scale2X(), &chart.Scale2Y(), &chart.Scale3X(), &chart.Scale3Y(),
                       &chart.Scale4X(), &chart.Scale4Y()})
        EXPECT_FALSE(s->Visible());
    EXPECT_EQ(chart.Scale1X().LabelType(), ftNum);
    EXPECT_EQ(chart.Scale1X().DecPlaces(), -2);
    EXPECT_EQ(chart.Scale1X().MinTicks(), 3);
    EXPECT_FALSE(chart.Scale1X().ShortTicks());
    EXPECT_EQ(chart.Scale1X().MinRange(), 1e-10);
    EXPECT_EQ(chart.Scale1X().Font().pixelSize(), 13);
}

// For a declared property setProperty returns true when the value converts to its type, and for an
// undeclared name it returns false. True therefore does not mean that the setter took the value:
// AllocSize 0 returns true, yet the size stays 1000.
TEST(ChartSettings, PropertiesReachTheSetters)
{
    TRChart chart;
    EXPECT_TRUE(chart.setProperty("MarginLeft", 33));
    EXPECT_TRUE(chart.setProperty("Caption", QStringLiteral("Input Signal")));
    EXPECT_TRUE(chart.setProperty("AutoRedraw", false));
    EXPECT_TRUE(chart.setProperty("GridStyle", QVariant::fromValue(gsLines)));
    EXPECT_TRUE(chart.setProperty("ChartColor", uint(clSilver)));
    EXPECT_TRUE(chart.setProperty("AllocSize", 0));
    EXPECT_EQ(chart.MarginLeft(), 33);
    EXPECT_EQ(chart.Caption(), QStringLiteral("Input Signal"));
    EXPECT_FALSE(chart.AutoRedraw());
    EXPECT_EQ(chart.GridStyle(), gsLines);
    EXPECT_EQ(chart.ChartColor(), clSilver);
    EXPECT_EQ(chart.AllocSize(), 1000);
}

TEST(ChartSettings, NegativeMarginsCountAsZero)
{
    TRChart chart;
    chart.resize(100, 50);
    chart.SetMarginLeft(-5);
    chart.SetMarginBottom(-1);
    EXPECT_EQ(chart.MarginLeft(), 0);
    // With the default right and top margins of 20, the plot runs from x 0 to 100 - 20 - 1 = 79
    // and from y 20 to 50 - 0 - 1 = 49. A QRect made from two points includes both corners.
    EXPECT_EQ(chart.PlotRect(), QRect(QPoint(0, 20), QPoint(79, 49)));
}

// Counts the paint events a widget receives, and the area of the last one.
class PaintSpy : public QObject
{
public:
    explicit PaintSpy(QWidget* w) { w->installEventFilter(this); }
    int count = 0;
    QRect lastRect;

protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Paint) {
            ++count;
            lastRect = static_cast<QPaintEvent*>(e)->rect();
        }
        // False passes the event on, so the chart still paints itself while being counted.
        return false;
    }
};

class ShownChart : public testing::Test
{
protected:
    void SetUp() override
    {
        chart.resize(441, 240);
        chart.show();
        // A fatal failure in SetUp skips the test body, so no test counts paints on a chart that
        // never appeared.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&chart));
        // Delivers paints still queued from showing the window; the counter must be reset after
        // this, or they would be charged to the test.
        QCoreApplication::processEvents();
        spy.count = 0;
    }

    TRChart chart;
    // Must be declared after chart, whose address it takes to install itself as event filter.
    PaintSpy spy{&chart};
};

TEST_F(ShownChart, AppendingItemsPaintsNothing)
{
    for (bool autoRedraw : {true, false}) {
        chart.SetAutoRedraw(autoRedraw);
        chart.ClearPlot();
        chart.SetDataColor(clBlue);
        chart.PenMoveTo(0, 0);
        chart.PenDrawTo(0.5, 0.5);
        // A queued repaint would arrive here, so a count of zero shows that none was even
        // scheduled. ClearPlot and SetAutoRedraw are covered by this as well.
        QCoreApplication::processEvents();
        EXPECT_EQ(spy.count, 0);
    }
}

TEST_F(ShownChart, RefreshWithAutoRedrawPaintsThePlotAreaAtOnce)
{
    chart.SetAutoRedraw(true);
    chart.PenDrawTo(0.5, 0.5);
    chart.RefreshPlot();
    // No events are processed in between, so the paint has to happen inside RefreshPlot and not by
    // way of the event queue.
    EXPECT_EQ(spy.count, 1);
    EXPECT_EQ(spy.lastRect, chart.PlotRect());
}

// Without AutoRedraw, changed settings may still be waiting to be shown, and these also affect the
// margins, so the plot area alone would not be enough.
TEST_F(ShownChart, RefreshWithoutAutoRedrawPaintsTheWholeChartAtOnce)
{
    chart.SetAutoRedraw(false);
    chart.PenDrawTo(0.5, 0.5);
    chart.RefreshPlot();
    EXPECT_EQ(spy.count, 1);
    EXPECT_EQ(spy.lastRect, chart.rect());
}

struct SettingCase
{
    const char* name;
    // Should cause a single repaint, since PaintsAtOnceWithAutoRedraw expects a count of exactly
    // 1; a row with two setter calls could break that.
    std::function<void(TRChart&)> change;
};

// Uses WithParamInterface because ShownChart already derives from testing::Test; TestWithParam
// would bring in that base a second time.
class ShownChartSetting : public ShownChart, public testing::WithParamInterface<SettingCase>
{
};

TEST_P(ShownChartSetting, PaintsAtOnceWithAutoRedraw)
{
    chart.SetAutoRedraw(true);
    GetParam().change(chart);
    EXPECT_EQ(spy.count, 1);
    EXPECT_EQ(spy.lastRect, chart.rect());
}

TEST_P(ShownChartSetting, WaitsForRefreshWithoutAutoRedraw)
{
    chart.SetAutoRedraw(false);
    GetParam().change(chart);
    // Gives a wrongly queued paint the chance to show up before the count is checked; the change
    // must then appear through one RefreshPlot.
    QCoreApplication::processEvents();
    EXPECT_EQ(spy.count, 0);
    chart.RefreshPlot();
    EXPECT_EQ(spy.count, 1);
}

// Each row runs in both tests above. The colours differ from a new chart's defaults, for example
// clSilver against a white ChartColor, so every such call is a real change.
INSTANTIATE_TEST_SUITE_P(
    Table, ShownChartSetting,
    testing::Values(SettingCase{"Caption",
                                [](TRChart& c) { c.SetCaption(QStringLiteral("Phase Angle")); }},
                    SettingCase{"ChartColor", [](TRChart& c) { c.SetChartColor(clSilver); }},
                    SettingCase{"WindColor", [](TRChart& c) { c.SetWindColor(clWhite); }},
                    SettingCase{"GridColor", [](TRChart& c) { c.SetGridColor(clGray); }},
                    SettingCase{"FrameColor", [](TRChart& c) { c.SetChartFrameColor(clRed); }},
                    SettingCase{"RangeHigh", [](TRChart& c) { c.Scale1Y().SetRangeHigh(50000); }},
                    SettingCase{"RangeLow", [](TRChart& c) { c.Scale1X().SetRangeLow(-10); }}),
    testsupport::CaseName());

} // namespace
