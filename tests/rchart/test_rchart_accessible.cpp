// The chart as assistive technology reads it, through Qt's accessibility
// interfaces, and its read-out moved by keys.
//
// The chart holds a pen move at x = 0 and drawn points at x = 1 .. 100; its
// read-out marks drawn points only, so the first markable item is index 1
// and the last index 100.
#include "rchart/rchart.h"
#include "tests/support/accessibleevents.h"
#include "tests/support/namedcase.h"
#include "tests/support/qstringprint.h"

#include <QAccessible>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

using testsupport::PrintTo;

// Shows a chart with known ranges and items in an active window, so that tests can send it keys
// and read the result through its accessibility interface. Each test gets a new fixture, so marks,
// names and summaries do not carry over from one to the next.
class ChartAccessibility : public ::testing::Test
{
protected:
    void SetUp() override
    {
        chart = std::make_unique<TRChart>();
        chart->resize(441, 240);
        chart->SetCaption(QStringLiteral("Input Signal "));
        chart->Scale1X().SetRangeLow(0);
        chart->Scale1X().SetRangeHigh(100);
        chart->Scale1Y().SetRangeLow(-2);
        chart->Scale1Y().SetRangeHigh(2);
        fill(1.0);
        chart->SetCursorMarksPenMoves(false);
        chart->SetCursorReadout(true);
        chart->setFocusPolicy(Qt::ClickFocus);
        chart->show();
        chart->activateWindow();
        // Keyboard focus needs an active window, so this wait comes before setFocus(). If it
        // fails, gtest skips the test body.
        ASSERT_TRUE(QTest::qWaitForWindowActive(chart.get()));
        // Earlier tests may leave the mouse where the plot now is; in the
        // left margin it marks nothing.
        QTest::mouseMove(chart.get(), QPoint(5, 5));
        chart->setFocus();
    }

    // Replaces all items with the pen move and 100 points, so an item's index equals its x. The
    // amplitude alters y only; indices and item count stay the same from one call to the next.
    void fill(double amplitude)
    {
        chart->ClearPlot();
        chart->PenMoveTo(0, 0);
        for (int i = 1; i <= 100; ++i)
            chart->PenDrawTo(i, amplitude * std::sin(i / 10.0));
        chart->RefreshPlot();
    }

    // Qt owns the returned interface and keeps it in its cache, so callers must not delete it.
    // Asking again for each check avoids holding a pointer beyond the chart's life.
    QAccessibleInterface* iface() { return QAccessible::queryAccessibleInterface(chart.get()); }

    std::unique_ptr<TRChart> chart;
};

// The caption set in SetUp() ends in a space that the reported name lacks. An accessible name set
// on the widget takes precedence over the caption.
TEST_F(ChartAccessibility, ReadsAsAChartNamedByItsCaption)
{
    ASSERT_NE(iface(), nullptr);
    EXPECT_EQ(iface()->role(), QAccessible::Chart);
    EXPECT_EQ(iface()->text(QAccessible::Name), QStringLiteral("Input Signal"));
    chart->setAccessibleName(QStringLiteral("Signal"));
    EXPECT_EQ(iface()->text(QAccessible::Name), QStringLiteral("Signal"));
}

TEST_F(ChartAccessibility, DescriptionGivesTheRangesThenTheOwnersSummary)
{
    int asked = 0;
    chart->SetAccessibleSummary([&asked] {
        ++asked;
        return QStringLiteral("Three bumps.");
    });
    EXPECT_EQ(asked, 0) << "the summary is asked for only when a client wants it";
    EXPECT_EQ(iface()->text(QAccessible::Description),
              QStringLiteral("X from 0 to 100, Y from -2 to 2. Three bumps."));
    // The low end is made positive before the axis turns logarithmic, since -2 has no logarithm.
    chart->Scale1Y().SetRangeLow(0.01);
    chart->Scale1Y().SetLogarithmic(true);
    EXPECT_EQ(chart->AccessibleDescription(),
              QStringLiteral("X from 0 to 100, Y from 0.01 to 2 (logarithmic). Three bumps."));
}

// A null pointer means the setter is not called at all, while "" means a summary is installed that
// returns empty text. The two are separate cases with the same expected description.
struct DescriptionCase
{
    const char* name;
    const char* owners;  // setAccessibleDescription(), or none
    const char* summary; // SetAccessibleSummary(), or none
    const char* reported;
};

class ChartOwnersDescription : public ChartAccessibility,
                               public ::testing::WithParamInterface<DescriptionCase>
{
};

// What the owner says of its chart is what a screen reader hears, and taking
// it back brings the chart's own description back.
TEST_P(ChartOwnersDescription, IsWhatTheInterfaceReports)
{
    const DescriptionCase& c = GetParam();
    // Reads through the interface rather than from the chart, so the test covers what a client
    // would receive.
    const auto reported = [this] { return iface()->text(QAccessible::Description).toStdString(); };
    if (c.summary)
        chart->SetAccessibleSummary([text = QString::fromUtf8(c.summary)] { return text; });
    if (c.owners)
        chart->setAccessibleDescription(QString::fromUtf8(c.owners));
    EXPECT_EQ(reported(), c.reported);
    // An empty string takes the owner's text back. In rows that never set one, this checks that
    // clearing changes nothing.
    chart->setAccessibleDescription(QString());
    const std::string own = "X from 0 to 100, Y from -2 to 2.";
    // A summary hidden by the owner's text must reappear here: OwnersDescriptionOverTheSummary
    // first reports the Hamming text, then the ranges followed by "Two sines and noise." An empty
    // summary must not leave a trailing space.
    EXPECT_EQ(reported(), c.summary && *c.summary ? own + ' ' + c.summary : own);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ChartOwnersDescription,
    testing::Values(
        DescriptionCase{"NothingSet", nullptr, nullptr, "X from 0 to 100, Y from -2 to 2."},
        DescriptionCase{"SummaryFollowsTheRanges", nullptr, "Two sines and noise.",
                        "X from 0 to 100, Y from -2 to 2. Two sines and noise."},
        DescriptionCase{"OwnersDescription", "Hamming window, 2048 samples.", nullptr,
                        "Hamming window, 2048 samples."},
        DescriptionCase{"OwnersDescriptionOverTheSummary", "Hamming window, 2048 samples.",
                        "Two sines and noise.", "Hamming window, 2048 samples."},
        DescriptionCase{"EmptySummaryAddsNothing", nullptr, "",
                        "X from 0 to 100, Y from -2 to 2."}),
    testsupport::CaseName());

// Keys are pressed in order on a fresh chart; index is the item marked after the last one, or -1
// for none.
struct KeyCase
{
    const char* name;
    std::vector<Qt::Key> keys;
    int index;
};

class ChartReadoutKeys : public ChartAccessibility, public ::testing::WithParamInterface<KeyCase>
{
};

TEST_P(ChartReadoutKeys, MoveTheReadoutByItems)
{
    for (Qt::Key key : GetParam().keys)
        QTest::keyClick(chart.get(), key);
    EXPECT_EQ(chart->CursorIndex(), GetParam().index);
    // Text and index must agree: the read-out is empty exactly when no item is marked.
    EXPECT_EQ(chart->CursorText().isEmpty(), GetParam().index < 0);
    EXPECT_EQ(iface()->text(QAccessible::Value), chart->CursorText());
}

// Steps are clamped to 1 .. 100. Home marks 1 and two Page Downs lead through 11 to 21. From 99, a
// Page Down would reach 109 and stops at 100; from 2, a Page Up stops at 1. With nothing marked,
// Left and Right both start at the first point.
INSTANTIATE_TEST_SUITE_P(
    Table, ChartReadoutKeys,
    testing::Values(
        KeyCase{"NothingMarkedAtStart", {}, -1},
        KeyCase{"RightMarksTheFirstPoint", {Qt::Key_Right}, 1},
        KeyCase{"LeftMarksTheFirstPoint", {Qt::Key_Left}, 1},
        KeyCase{"RightSteps", {Qt::Key_Right, Qt::Key_Right, Qt::Key_Right}, 3},
        KeyCase{"LeftStepsBack", {Qt::Key_End, Qt::Key_Left}, 99},
        KeyCase{"LeftStopsAtTheFirstPoint", {Qt::Key_Right, Qt::Key_Left, Qt::Key_Left}, 1},
        KeyCase{"PageDownStepsTen", {Qt::Key_Home, Qt::Key_PageDown, Qt::Key_PageDown}, 21},
        KeyCase{"PageUpStepsTenBack", {Qt::Key_End, Qt::Key_PageUp}, 90},
        KeyCase{"PageUpStopsAtTheFirstPoint", {Qt::Key_Home, Qt::Key_Right, Qt::Key_PageUp}, 1},
        KeyCase{"PageDownStopsAtTheLastPoint", {Qt::Key_End, Qt::Key_Left, Qt::Key_PageDown}, 100},
        KeyCase{"RightStopsAtTheLastPoint", {Qt::Key_End, Qt::Key_Right}, 100},
        KeyCase{"HomeSkipsThePenMove", {Qt::Key_End, Qt::Key_Home}, 1},
        KeyCase{"EscapeHides", {Qt::Key_Right, Qt::Key_Escape}, -1},
        KeyCase{"AfterEscapeRightStartsAgain", {Qt::Key_End, Qt::Key_Escape, Qt::Key_Right}, 1}),
    testsupport::CaseName());

// Five presses mark items 1 to 5. Refilling with amplitude 1.5 keeps index 5 but moves its y from
// about 0.48 to 0.72, so the text has to change while the index does not.
TEST_F(ChartAccessibility, KeyedReadoutStaysOnItsItemWhenTheItemsChange)
{
    for (int k = 0; k < 5; ++k)
        QTest::keyClick(chart.get(), Qt::Key_Right);
    const QString before = chart->CursorText();
    fill(1.5);
    // repaint() paints at once, so the read-out is checked after a paint without running the event
    // loop.
    chart->repaint();
    EXPECT_EQ(chart->CursorIndex(), 5);
    EXPECT_NE(chart->CursorText(), before);
}

// With the zoom mouse action set, the two keys together must emit RangesChanged exactly once, and
// neither may mark an item.
TEST_F(ChartAccessibility, ZoomingChartKeepsItsKeysForZoomAndPan)
{
    chart->SetMouseAction(maZoom);
    int steps = 0;
    QObject::connect(chart.get(), &TRChart::RangesChanged, [&steps] { ++steps; });
    QTest::keyClick(chart.get(), Qt::Key_Right);
    QTest::keyClick(chart.get(), Qt::Key_End);
    EXPECT_EQ(steps, 1);
    EXPECT_EQ(chart->CursorIndex(), -1);
}

TEST_F(ChartAccessibility, SendsNameDescriptionAndValueChanges)
{
    // Queries the interface before recording starts, so that it already exists when the first
    // change is made.
    iface();
    testsupport::AccessibleEvents events;
    if (!events.listening())
        GTEST_SKIP() << "accessibility cannot be active on this platform";
    // Counts accumulate over the whole test, so each expectation below includes the events of the
    // earlier steps.
    chart->SetCaption(QStringLiteral("FFT magnitude"));
    EXPECT_EQ(events.count(QAccessible::NameChanged, chart.get()), 1);

    chart->SetAccessibleSummary([] { return QStringLiteral("One."); });
    EXPECT_EQ(events.count(QAccessible::DescriptionChanged, chart.get()), 1);
    // The same amplitude gives the same items and ranges, so the description text is unchanged and
    // the count stays at 1.
    fill(1.0);
    EXPECT_EQ(events.count(QAccessible::DescriptionChanged, chart.get()), 1)
        << "a refresh that changes no text sends nothing";
    chart->Scale1X().SetRangeHigh(50);
    EXPECT_EQ(events.count(QAccessible::DescriptionChanged, chart.get()), 2);

    // Right marks item 1 and sends the first value change. Left is clamped to that item and sends
    // none; Escape empties the value and sends the second.
    QTest::keyClick(chart.get(), Qt::Key_Right);
    EXPECT_EQ(events.count(QAccessible::ValueChanged, chart.get()), 1);
    QTest::keyClick(chart.get(), Qt::Key_Left);
    EXPECT_EQ(events.count(QAccessible::ValueChanged, chart.get()), 1)
        << "the read-out stayed on the first point";
    QTest::keyClick(chart.get(), Qt::Key_Escape);
    EXPECT_EQ(events.count(QAccessible::ValueChanged, chart.get()), 2);
}

} // namespace
