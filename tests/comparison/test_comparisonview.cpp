// The window comparison on the real main window: how it opens (and that
// opening runs no cycle), its "on this signal" numbers against the
// measurement the panel makes, its table's copy and sorting, the charts'
// limit of four windows, the coalescing of cycles into one update, and the
// designed windows a user adds and removes.
#include "accuracy/accuracypage.h"
#include "comparison/comparisonview.h"
#include "comparison/windowadder.h"
#include "estimation/measurement.h"
#include "estimation/signalcomparison.h"
#include "fourier/windowfigures.h"
#include "fourier/windowspec.h"
#include "frmfft/textgrid.h"
#include "rchart/chartmenu.h"
#include "tests/comparison/comparefixture.h"
#include "tests/support/namedcase.h"
#include "widgetkit/frozencolumntable.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFont>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollBar>
#include <QSortFilterProxyModel>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTimer>
#include <QWheelEvent>

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace {

using testsupport::PrintTo;

// Drives the form and the comparison view through their own widgets, then checks what they show
// against values computed a second way, such as a separate Measurement or SignalComparison. A test
// usually sets sliders and window first, calls opened(), acts, and lets the event loop run until
// signalStale() clears before reading results. Two row orders matter: model() and windowList()
// share the unsorted order, while table()->model() is a sorting proxy whose rows need
// mapToSource(). Sliders and selections run measurement cycles, and cycles() reports how many ran,
// so a test can prove that comparing ran none. Derived fixtures add parameter sets, and
// ComparisonAdd also watches for message boxes.
class ComparisonTest : public CompareFixture
{
protected:
    ComparisonView* view() { return comparisonView(); }

    // Opens the view and lets its first update run.
    ComparisonView& opened()
    {
        // The order matters: the window must be exposed before the stale flag is awaited, because
        // a hidden view puts its update off until it is shown. Both waits are EXPECTs, so a
        // timeout is reported but the view is still returned.
        openComparison();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(view()));
        EXPECT_TRUE(QTest::qWaitFor([&] { return !view()->signalStale(); }));
        return *view();
    }

    // Selects a weighting on the form as a choice in the box would. The change handler is called
    // directly, and the resulting cycle is then taken off the count, so that a later check for
    // zero cycles sees only what follows this call.
    void selectWindow(const QString& name)
    {
        form().CBoxWind->SetText(name);
        form().CBoxWind->SetItemIndex(form().CBoxWind->findText(name));
        form().CBoxWindChange(nullptr);
        cycles();
    }

    // Searches the header texts of the unsorted model for an exact match. The result is also used
    // on the sorted table, which works as long as the proxy keeps the column order. Callers that
    // click or read the column must rule out -1 first.
    static int columnOf(const ComparisonView& v, const QString& header)
    {
        for (int c = 0; c < v.model()->columnCount(); ++c)
            if (v.model()->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString() == header)
                return c;
        return -1;
    }

    // The shown table's column as numbers (+inf for text), top to bottom.
    std::vector<double> shownColumn(const ComparisonView& v, int column)
    {
        std::vector<double> values;
        // The table's own model is the sorting proxy, so the values come in the order the user
        // sees. Qt::UserRole gives the unrounded sort value, where the display text may carry a
        // percent sign or the best mark.
        const QAbstractItemModel* shown = v.table()->model();
        for (int r = 0; r < shown->rowCount(); ++r)
            values.push_back(shown->index(r, column).data(Qt::UserRole).toDouble());
        return values;
    }
};

struct OpenCase
{
    const char* name;
    // 0: F3 on the form; 1, 2: the menu of RChart1, RChart2.
    int how;
};

class ComparisonOpens : public ComparisonTest, public testing::WithParamInterface<OpenCase>
{
protected:
    // Opens the view by the route the case names. A failed ASSERT here leaves only this helper,
    // not the calling test, which is why the test checks view() for null straight afterwards.
    void open(int how)
    {
        if (how == 0) {
            // A window shortcut: the form must be the active window.
            form().activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(&form()));
            QTest::keyClick(&form(), Qt::Key_F3);
            return;
        }
        // Any value other than 0 and 1 means the second chart.
        TRChart* chart = how == 1 ? form().RChart1 : form().RChart2;
        // The click goes to the native window and not to the chart widget, so that it passes
        // through Qt's ordinary event delivery, which turns a right click into a context menu
        // request. The point must therefore be mapped to the form's coordinates.
        QTest::mouseClick(form().windowHandle(), Qt::RightButton, Qt::NoModifier,
                          chart->mapTo(&form(), QPoint(200, 100)));
        ChartMenu* menu = chart->contextMenu();
        ASSERT_TRUE(QTest::qWaitFor([&] { return menu->isVisible(); }));
        // The entry is found by its place as the last action and not by its text.
        // BothChartMenusEndWithCompareWindows holds the menus to that order.
        QAction* compare = menu->actions().constLast();
        QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier,
                          menu->actionGeometry(compare).center());
        EXPECT_FALSE(menu->isVisible());
    }
};

// Records the random state and both charts' items, opens the view, asks for it a second time,
// closes it and opens it again. At the end everything recorded must be unchanged, which a cycle
// drawing new noise or redrawing the charts would break.
TEST_P(ComparisonOpens, WithoutACycleAndOnceOnly)
{
    placeSlider(form().ScrollBar1, 40);
    // Taken after the slider is placed, so that whatever placing it does is already part of the
    // recorded state.
    const std::uint32_t state = RandomState;
    const std::vector<ChartItem> signal = itemsOf(*form().RChart1);
    const std::vector<ChartItem> spectrum = itemsOf(*form().RChart2);
    open(GetParam().how);
    ASSERT_NE(view(), nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !view()->signalStale(); }));
    EXPECT_EQ(view()->windowTitle(), QStringLiteral("Window Comparison"));
    EXPECT_TRUE(view()->isWindow());
    // Equal minimum and maximum sizes would mean a window of fixed size; this one must be
    // resizable.
    EXPECT_NE(view()->minimumSize(), view()->maximumSize());
    ComparisonView* first = view();
    // F3 is a shortcut of the form, so the form has to be active again before the key is sent. The
    // second request must bring the existing view forward and not build another.
    form().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form()));
    QTest::keyClick(&form(), Qt::Key_F3);
    EXPECT_TRUE(QTest::qWaitForWindowActive(first));
    EXPECT_EQ(view(), first);
    EXPECT_EQ(form().findChildren<ComparisonView*>().size(), 1);
    // Closing must only hide the view. The pointer is used again below, so a view that deleted
    // itself on closing would leave it dangling.
    first->close();
    EXPECT_FALSE(first->isVisible());
    open(GetParam().how);
    EXPECT_EQ(view(), first);
    EXPECT_TRUE(QTest::qWaitForWindowExposed(first));
    // Gives anything still queued, including a cycle, the chance to run before the counts and
    // items are compared.
    QApplication::processEvents();
    EXPECT_EQ(RandomState, state);
    EXPECT_EQ(cycles(), 0);
    EXPECT_TRUE(sameItems(itemsOf(*form().RChart1), signal));
    EXPECT_TRUE(sameItems(itemsOf(*form().RChart2), spectrum));
}

INSTANTIATE_TEST_SUITE_P(Ways, ComparisonOpens,
                         testing::Values(OpenCase{"F3", 0}, OpenCase{"SignalMenu", 1},
                                         OpenCase{"SpectrumMenu", 2}),
                         testsupport::CaseName());

// Fixes the whole menu of both charts, with separators written as "-". The last place matters
// beyond looks, because ComparisonOpens::open() clicks whatever action comes last.
TEST_F(ComparisonTest, BothChartMenusEndWithCompareWindows)
{
    for (TRChart* chart : {form().RChart1, form().RChart2}) {
        QStringList texts;
        for (const QAction* action : chart->contextMenu()->actions())
            texts << (action->isSeparator() ? QStringLiteral("-") : action->text());
        EXPECT_EQ(texts, QStringList({"Copy Image", QString::fromUtf8("Save Image\u2026"),
                                      QString::fromUtf8("Export Data\u2026"), "-",
                                      QString::fromUtf8("Open Recording\u2026"),
                                      QString::fromUtf8("Compare Windows\u2026")}));
    }
}

struct SignalCase
{
    const char* name;
    int noisePosition;
    // The slider's raw position. The test turns it into m as 100 minus the position, so 63 gives m
    // = 37 and 100 gives m = 0.
    int freqPosition;
    // Must be spelt exactly as in the form's box, since it is both looked up there and compared
    // with the row's name.
    const char* window;
};

class ComparisonSignal : public ComparisonTest, public testing::WithParamInterface<SignalCase>
{
};

// Measures the spectrum left by the last cycle with a Measurement of its own and expects the
// view's errors for the same window to agree bit for bit. The printed texts of both tables are
// then compared within their rounding.
TEST_P(ComparisonSignal, MainWindowsRowEqualsThePanel)
{
    const SignalCase& c = GetParam();
    placeSlider(form().ScrollBar1, c.noisePosition);
    placeSlider(form().SBFreq1, c.freqPosition);
    selectWindow(QString::fromLatin1(c.window));
    ComparisonView& v = opened();
    const int m = 100 - c.freqPosition;
    // The panel's own measurement of the spectrum the cycle left in FFT1.
    Measurement panel;
    panel.update(*form().FFT1, m, form().CBoxWind->ItemIndex());
    // The weighting's enum value doubles as row number in the model and item number in the list.
    // This holds because the built-in windows stand in enum order; inserting a row before them
    // would make this test read another window.
    const int entry = int(form().FFT1->WeightingWindow());
    const ComparisonModel::Row& row = v.model()->rows().at(std::size_t(entry));
    // The row of the applied weighting carries the suffix "(main window)", and in the list it is
    // also set in bold.
    EXPECT_EQ(row.name, QString::fromLatin1(c.window) + QStringLiteral(" (main window)"));
    EXPECT_TRUE(v.windowList()->item(entry)->font().bold());
    const QList<QStringList> shown =
        form().findChild<TextGrid*>(QStringLiteral("MeasurementTable"))->rows();
    for (std::size_t k = 0; k < 3; ++k) {
        SCOPED_TRACE("component " + std::to_string(k));
        const ComponentRow& truth = panel.rows()[k];
        const ComponentError& error = row.errors[k];
        // Error columns come in pairs per component, line error first and amplitude error next.
        // Component 2 therefore has its line error at firstSignalColumn() + 4 and its amplitude
        // error at + 5.
        ASSERT_EQ(error.state, truth.state);
        const QString lineCell =
            v.model()->plainText(entry, v.model()->firstSignalColumn() + int(2 * k));
        // An absent component has no estimate, so its cell must say so in words and the numeric
        // checks are skipped.
        if (truth.state == ComponentRow::State::Absent) {
            EXPECT_EQ(lineCell, QStringLiteral("absent"));
            continue;
        }
        // Rules out the remaining state, Unmeasured, before the estimates are used.
        ASSERT_EQ(truth.state, ComponentRow::State::Estimated);
        // Comparing bit patterns demands the same arithmetic on both sides. It is stricter than
        // ==, which would accept +0.0 for -0.0.
        EXPECT_EQ(std::bit_cast<std::uint64_t>(error.lineError),
                  std::bit_cast<std::uint64_t>(truth.estimatedLine - truth.trueLine));
        // The amplitude error is relative and in percent: an estimate of 1.02 for a true 1 gives
        // (1.02 / 1 - 1) * 100 = 2. The operations must stay in this order, as another order could
        // round differently and change the last bit.
        EXPECT_EQ(std::bit_cast<std::uint64_t>(error.amplitudeError),
                  std::bit_cast<std::uint64_t>(
                      (truth.estimatedAmplitude / truth.truth.amplitude - 1) * 100));
        // The panel's printed errors, to its places.
        EXPECT_NEAR(shown.at(qsizetype(k) + 1).at(7).toDouble(), error.lineError, 0.0006);
        // Table row 0 holds the headings, so component k is at row k + 1. Half a unit in the
        // second decimal place is 0.005, and the tolerance lies just above it; the line error
        // before it allows 0.0006 in the same way for three places.
        EXPECT_NEAR(shown.at(qsizetype(k) + 1).at(8).toDouble(), error.amplitudeError, 0.006);
        // The comparison prints the line error to four places, one more than the panel, so the
        // tolerance is ten times tighter here.
        EXPECT_NEAR(lineCell.toDouble(), error.lineError, 0.00006);
    }
    EXPECT_EQ(cycles(), 0);
}

INSTANTIATE_TEST_SUITE_P(States, ComparisonSignal,
                         testing::Values(SignalCase{"Hamming_Clean_m37", 100, 63, "Hamming"},
                                         SignalCase{"BlackmanHarris_Noisy_m30", 0, 70,
                                                    "Blackman-Harris"},
                                         SignalCase{"Rectangle_Noisy_m0", 20, 100, "Rectangle"},
                                         SignalCase{"Gauss_Noisy_m44", 50, 56, "Gauss"}),
                         testsupport::CaseName());

// The estimator box sets the "on this signal" columns to that estimator's
// errors (the panel's own numbers when the panel measures with it), and the
// best-pair table names, per component, the pair nearest the truth over
// every window and estimator.
TEST_F(ComparisonTest, TheEstimatorBoxAndTheBestPairPerComponent)
{
    // Slider position 63 means m = 100 - 63 = 37, the value handed to the panel's update below.
    // The two have to be changed together.
    placeSlider(form().ScrollBar1, 70);
    placeSlider(form().SBFreq1, 63);
    selectWindow(QStringLiteral("Hamming"));
    ComparisonView& v = opened();
    ASSERT_EQ(v.estimatorBox()->count(), int(kEstimatorKinds.size()));
    EXPECT_EQ(v.estimatorBox()->currentText(), QStringLiteral("ratio"));
    const int entry = int(form().FFT1->WeightingWindow());
    // A copy, not a reference: switching the estimator replaces the errors in the model, and the
    // old ones are needed for the comparison afterwards.
    const WindowErrors ratio = v.model()->rows().at(std::size_t(entry)).errors;

    v.estimatorBox()->setFocus();
    // Typing into the focused box picks the entry as a keyboard user would. The assertion that
    // follows makes sure the choice took effect before anything is measured against it.
    QTest::keyClicks(v.estimatorBox(), QStringLiteral("lobe-fit"));
    ASSERT_EQ(v.estimatorBox()->currentText(), QStringLiteral("lobe-fit"));
    Measurement panel;
    panel.setEstimators({EstimatorKind::lobeFit});
    panel.update(*form().FFT1, 37, form().CBoxWind->ItemIndex());
    // Read only after the switch, so it refers to the new estimator's errors.
    const WindowErrors& lobe = v.model()->rows().at(std::size_t(entry)).errors;
    for (std::size_t k = 0; k < 3; ++k) {
        const ComponentRow& truth = panel.rows()[k];
        ASSERT_EQ(lobe[k].state, ComponentRow::State::Estimated);
        EXPECT_EQ(lobe[k].lineError, truth.estimatedLine - truth.trueLine);
        // Without this check, a box that changed its text but left the columns alone could go
        // unnoticed if the two estimators happened to agree.
        EXPECT_NE(lobe[k].lineError, ratio[k].lineError);
    }
    // Switching the estimator must measure the samples already there again and not draw new ones.
    EXPECT_EQ(cycles(), 0);

    QTableWidget& best = *v.bestTable();
    ASSERT_EQ(best.rowCount(), 3);
    for (int k = 0; k < 3; ++k) {
        // No listed window and estimator came nearer than the named pair.
        const double named = std::abs(best.item(k, 3)->text().toDouble());
        // The rows hold the errors of the estimator chosen in the box, so this covers every window
        // for that one estimator. The 5e-6 is half a unit in the fifth decimal place, for a
        // printed value that was rounded up.
        for (const ComparisonModel::Row& row : v.model()->rows())
            EXPECT_GE(std::abs(row.errors[std::size_t(k)].lineError) + 5e-6, named)
                << row.name.toStdString();
        EXPECT_FALSE(best.item(k, 1)->text().isEmpty());
        // The estimator cell must be a name that parses back to a kind, not merely some text.
        EXPECT_TRUE(estimatorkind::parse(best.item(k, 2)->text().toStdString()).has_value());
    }
}

// Changes the weighting while the view is open. The old entry must lose both suffix and bold type
// and the new one gain the suffix, with Hamming at item 4 and Cos2 at item 2.
TEST_F(ComparisonTest, TheMainWindowMarkFollowsTheSelection)
{
    selectWindow(QStringLiteral("Hamming"));
    ComparisonView& v = opened();
    EXPECT_TRUE(v.windowList()->item(4)->text().endsWith(QStringLiteral("(main window)")));
    selectWindow(QStringLiteral("Cos2"));
    // The selection runs a cycle, which marks the view stale; the names are read only after the
    // queued update has run.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !v.signalStale(); }));
    EXPECT_EQ(v.windowList()->item(4)->text(), QStringLiteral("Hamming"));
    EXPECT_EQ(v.windowList()->item(2)->text(), QStringLiteral("Cos2 (main window)"));
    EXPECT_FALSE(v.windowList()->item(4)->font().bold());
}

TEST_F(ComparisonTest, CtrlCCopiesTheTableAsTabSeparatedText)
{
    placeSlider(form().SBFreq1, 63);
    ComparisonView& v = opened();
    // Emptied first, so that text left from before cannot pass for the copy.
    QGuiApplication::clipboard()->clear();
    v.table()->setFocus();
    QTest::keyClick(v.table(), Qt::Key_C, Qt::ControlModifier);
    const QStringList lines =
        QGuiApplication::clipboard()->text().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // One heading line and the eight built-in windows, since nothing has been added.
    ASSERT_EQ(lines.size(), 1 + 8);
    const QStringList header = lines[0].split(QLatin1Char('\t'));
    ASSERT_EQ(header.size(), v.model()->columnCount());
    EXPECT_EQ(header[0], QStringLiteral("Window"));
    EXPECT_TRUE(header.contains(QStringLiteral("ENBW (lines)")));
    for (int r = 1; r < lines.size(); ++r) {
        SCOPED_TRACE(lines[r].toStdString());
        const QStringList cells = lines[r].split(QLatin1Char('\t'));
        ASSERT_EQ(cells.size(), header.size());
        // Line r matches model row r - 1 only because the table has not been sorted yet; after a
        // sort the copied lines follow the shown order.
        EXPECT_EQ(cells[0], v.model()->rows().at(std::size_t(r - 1)).name);
        EXPECT_FALSE(lines[r].contains(QStringLiteral("nan"), Qt::CaseInsensitive));
        // The star marking the best value is for the screen only and has to stay out of copied
        // text, where it would keep a cell from being read as a number.
        EXPECT_FALSE(lines[r].contains(ComparisonModel::kBestMark));
        bool number = false;
        cells[header.indexOf(QStringLiteral("ENBW (lines)"))].toDouble(&number);
        EXPECT_TRUE(number);
    }
}

struct SortCase
{
    const char* name;
    // The exact heading, as columnOf() compares whole texts.
    const char* header;
    // The copied text shows the sort value times this.
    double shownScale;
};

class ComparisonSort : public ComparisonTest, public testing::WithParamInterface<SortCase>
{
};

// Clicking a header sorts by its numbers, clicking again reverses; the
// side lobes' minus signs would sort wrongly as text.
TEST_P(ComparisonSort, HeaderClicksSortNumericallyBothWays)
{
    ComparisonView& v = opened();
    QHeaderView* header = v.table()->horizontalHeader();
    const int column = columnOf(v, GetParam().header);
    // Rejects -1 for a heading not found as well as column 0, which holds names and not numbers.
    ASSERT_GE(column, 1);
    // The middle of the heading, in coordinates of the header's viewport. A point near a section's
    // edge could grab the resize handle and not sort.
    const QPoint at(header->sectionViewportPosition(column) + header->sectionSize(column) / 2,
                    header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    std::vector<double> values = shownColumn(v, column);
    EXPECT_TRUE(std::is_sorted(values.begin(), values.end()));
    // A column of equal values would count as sorted both ways, so the ends must differ for the
    // check to mean anything.
    EXPECT_LT(values.front(), values.back());
    QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    values = shownColumn(v, column);
    // Walking backwards in rising order is the same as falling order from the top.
    EXPECT_TRUE(std::is_sorted(values.rbegin(), values.rend()));
    const QStringList copied = v.tableText().split(QLatin1Char('\n'));
    QString first = copied[1].split(QLatin1Char('\t'))[column];
    first.remove(QStringLiteral(" %"));
    // Brings the text back to the sort value's scale, so a copied "16.7 %" becomes 0.167 at a
    // scale of 100. The tolerance is divided too, which keeps it at 0.006 in the units shown.
    EXPECT_NEAR(first.toDouble() / GetParam().shownScale, values.front(),
                0.006 / GetParam().shownScale);
}

INSTANTIATE_TEST_SUITE_P(Columns, ComparisonSort,
                         testing::Values(SortCase{"Enbw", "ENBW (lines)", 1},
                                         SortCase{"ProcessingLoss", "Processing loss (dB)", 1},
                                         SortCase{"HighestSideLobe", "Highest side lobe (dB)", 1},
                                         SortCase{"OverlapCorrelation75",
                                                  "Overlap correlation 75 %", 100}),
                         testsupport::CaseName());

// Fills the selection up to four windows, tries one more, then frees a place and tries again. The
// refusal must undo the tick, leave the chart alone and write a note, and the later success must
// clear that note.
TEST_F(ComparisonTest, AFifthWindowIsRefusedWithANote)
{
    ComparisonView& v = opened();
    QListWidget* list = v.windowList();
    // The items ticked at the start are collected first, so the test does not depend on which or
    // how many the view shows when it opens.
    std::vector<int> checked;
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->checkState() == Qt::Checked)
            checked.push_back(i);
    for (int i = 0; i < list->count() && checked.size() < 4; ++i) {
        if (list->item(i)->checkState() != Qt::Checked) {
            list->item(i)->setCheckState(Qt::Checked);
            checked.push_back(i);
        }
    }
    ASSERT_EQ(checked.size(), 4U);
    const int itemsWithFour = v.shapeChart()->ItemCount();
    // The shape chart holds one item per sample of each shown window, so four windows give four
    // times the spectrum size.
    EXPECT_EQ(itemsWithFour, 4 * form().FFT1->SpectrumSize());
    int fifth = 0;
    // The loop has no end check; it relies on the list being longer than the four ticked items.
    while (list->item(fifth)->checkState() == Qt::Checked)
        ++fifth;
    list->item(fifth)->setCheckState(Qt::Checked);
    // The view has to take the tick back within the same call, because no events are processed in
    // between.
    EXPECT_EQ(list->item(fifth)->checkState(), Qt::Unchecked);
    EXPECT_FALSE(v.note()->text().isEmpty());
    EXPECT_EQ(v.shapeChart()->ItemCount(), itemsWithFour);
    list->item(checked[0])->setCheckState(Qt::Unchecked);
    list->item(fifth)->setCheckState(Qt::Checked);
    EXPECT_EQ(list->item(fifth)->checkState(), Qt::Checked);
    EXPECT_TRUE(v.note()->text().isEmpty());
}

// Steps through every range on offer and checks the response curves' extent, density and values,
// and that the widest range reaches half the spectrum size.
TEST_F(ComparisonTest, TheResponseSpansTheChosenLinesFinely)
{
    ComparisonView& v = opened();
    for (int i = 0; i < v.rangeBox()->count(); ++i) {
        v.rangeBox()->setCurrentIndex(i);
        const int lines = v.rangeBox()->currentData().toInt();
        SCOPED_TRACE(lines);
        // Fetched anew in each pass, since changing the range gives the chart other items.
        const std::span<const ChartItem> items = v.responseChart()->Items();
        ASSERT_FALSE(items.empty());
        EXPECT_EQ(items.front().x, -lines);
        EXPECT_EQ(v.responseChart()->Scale1X().RangeHigh(), lines);
        int perWindow = 0;
        // Curves lie one after another in the item list, and each starts at -lines. Counting until
        // that x comes up again gives the length of the first curve; the test for 0 keeps the very
        // first item from ending the loop.
        while (perWindow < int(items.size()) && (perWindow == 0 || items[perWindow].x != -lines))
            ++perWindow;
        // At least 32 points per line over a span of 2 * lines, so a range of 10 lines needs 640
        // points or more.
        EXPECT_GE(perWindow, 32 * 2 * lines);
        // No point may rise above 0 except by rounding, and none may be infinite, as the logarithm
        // of an exact zero would be.
        for (const ChartItem& item : items)
            ASSERT_TRUE(std::isfinite(item.y) && item.y <= 1e-9);
    }
    EXPECT_EQ(v.rangeBox()->itemData(v.rangeBox()->count() - 1).toInt(),
              form().FFT1->SpectrumSize() / 2);
}

TEST_F(ComparisonTest, CyclesBeforeTheEventLoopRunsGiveOneUpdate)
{
    ComparisonView& v = opened();
    const int before = v.signalUpdates();
    // Each value differs from the one before it, so each step runs a cycle at once. The view only
    // notes that it is stale and leaves the work to the event loop.
    for (int k = 0; k < 5; ++k)
        form().ScrollBar1->setValue(10 + k);
    EXPECT_EQ(cycles(), 5);
    EXPECT_EQ(v.signalUpdates(), before);
    EXPECT_TRUE(v.signalStale());
    // The five cycles must have queued a single update, which runs here. The second call further
    // down shows that nothing more was waiting.
    QApplication::processEvents();
    EXPECT_EQ(v.signalUpdates(), before + 1);
    EXPECT_FALSE(v.signalStale());
    QApplication::processEvents();
    EXPECT_EQ(v.signalUpdates(), before + 1);
}

TEST_F(ComparisonTest, AHiddenViewCatchesUpOnceWhenShown)
{
    ComparisonView& v = opened();
    v.close();
    // Counted after closing, so only updates made while hidden or on reopening are seen.
    const int before = v.signalUpdates();
    for (int k = 0; k < 3; ++k)
        form().ScrollBar1->setValue(20 + k);
    // Gives a wrongly queued update the chance to run; without this the unchanged count would
    // prove nothing.
    QApplication::processEvents();
    EXPECT_EQ(v.signalUpdates(), before);
    openComparison();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !v.signalStale(); }));
    QApplication::processEvents();
    // Three cycles were missed, yet showing the view again costs one update, which uses the latest
    // signal.
    EXPECT_EQ(v.signalUpdates(), before + 1);
}

} // namespace

namespace {

// Both charts zoom for the user and name their curves; the main window's
// charts do neither.
TEST_F(ComparisonTest, ChartsZoomAndNameTheShownWindowsInALegend)
{
    ComparisonView& v = opened();
    for (TRChart* chart : {v.shapeChart(), v.responseChart()}) {
        SCOPED_TRACE(chart->Caption().toStdString());
        EXPECT_EQ(chart->MouseAction(), maZoom);
        // The ticked entries in list order, which the legend must follow as well.
        std::vector<QString> shown;
        for (int i = 0; i < v.windowList()->count(); ++i) {
            if (v.windowList()->item(i)->checkState() == Qt::Checked)
                shown.push_back(v.windowList()->item(i)->text());
        }
        ASSERT_EQ(chart->Legend().size(), shown.size());
        // A prefix is compared because the list may append "(main window)" to a name, while the
        // legend shows the bare name.
        for (std::size_t i = 0; i < shown.size(); ++i)
            EXPECT_TRUE(shown[i].startsWith(chart->Legend()[i].name))
                << shown[i].toStdString() << " vs " << chart->Legend()[i].name.toStdString();
    }
    EXPECT_TRUE(v.responseChart()->Decimation());
    for (TRChart* chart : {form().RChart1, form().RChart2}) {
        EXPECT_EQ(chart->MouseAction(), maNone);
        EXPECT_TRUE(chart->Legend().empty());
        EXPECT_FALSE(chart->Decimation());
    }

    // A wheel notch over the response chart zooms it and runs no cycle.
    TRChart& response = *v.responseChart();
    const double low = response.Scale1X().RangeLow();
    const QPointF centre = QRectF(response.PlotRect()).center();
    // An angle delta of 120 is one notch of an ordinary wheel in Qt's units. The event is sent at
    // the centre of the plot, so zooming in there must raise the lower end of the range, which is
    // checked below.
    QWheelEvent wheel(centre, response.mapToGlobal(centre), QPoint(), QPoint(0, 120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(&response, &wheel);
    EXPECT_GT(response.Scale1X().RangeLow(), low);
    EXPECT_EQ(cycles(), 0);
}

} // namespace

namespace {

// Closes every message box that opens while it lives and keeps its text: an
// exception box would otherwise wait for a click that never comes.
class BoxCatcher
{
public:
    BoxCatcher()
    {
        // A modal box runs an event loop of its own, in which this timer keeps firing, so the box
        // can be closed although the test is blocked behind it. Each tick deals with the active
        // modal widget only; stacked boxes go one after another. Other kinds of dialog are left
        // open.
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                m_texts << box->text();
                box->close();
            }
        });
        m_timer.start(10);
    }
    const QStringList& texts() const { return m_texts; }

private:
    // The slot captures this, which is sound because the timer is a member: it and its connection
    // end together with the catcher.
    QTimer m_timer;
    QStringList m_texts;
};

// The size check also rules out padding, so the cast to twelve integers covers the whole struct. A
// new figure stops the build here until both counts of 12 are adapted.
static_assert(sizeof(fourier::WindowFigures) == 12 * sizeof(double),
              "sameFigures compares every figure");

// Compares the bits of all twelve figures. Unlike ==, this tells -0.0 from +0.0 and accepts two
// NaNs with the same bits as equal.
bool sameFigures(const fourier::WindowFigures& a, const fourier::WindowFigures& b)
{
    using Bits = std::array<std::uint64_t, 12>;
    return std::bit_cast<Bits>(a) == std::bit_cast<Bits>(b);
}

// Adding designed windows through the family box, the parameter field and
// Add, as a user does. No message box may open on the way.
class ComparisonAdd : public ComparisonTest
{
protected:
    // The boxes are checked before the base class tears the form down, so a box that opened at any
    // point of the test body fails it, even where the test made no check itself.
    void TearDown() override
    {
        EXPECT_TRUE(m_boxes.texts().isEmpty()) << m_boxes.texts().join(' ').toStdString();
        ComparisonTest::TearDown();
    }

    const BoxCatcher& boxes() const { return m_boxes; }

    // Picks the family, replaces the parameter text and clicks Add. A family that is not found
    // ends only this helper, so the test goes on without an added window and fails at its next
    // check.
    void add(ComparisonView& v, const char* family, const char* typed)
    {
        WindowAdder& adder = *v.adder();
        // The names are read as UTF-8 because one of them, Dolph–Chebyshev, contains an en dash.
        const int item = adder.familyBox()->findText(QString::fromUtf8(family));
        ASSERT_GE(item, 0) << family;
        adder.familyBox()->setCurrentIndex(item);
        QLineEdit* field = adder.parameterField();
        // A family without a parameter has its field disabled, and the typed text is then ignored.
        if (field->isEnabled()) {
            field->setFocus();
            // The old text is selected and deleted before typing, so an empty typed string really
            // leaves an empty field.
            QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClick(field, Qt::Key_Backspace);
            QTest::keyClicks(field, QString::fromUtf8(typed));
        }
        QTest::mouseClick(adder.addButton(), Qt::LeftButton);
    }

    // The model's row of the window called name (without the main mark).
    static int rowNamed(const ComparisonView& v, const QString& name)
    {
        // Searches the unsorted rows for the exact name and returns a model row, which is not a
        // row of the sorted table.
        const auto& rows = v.model()->rows();
        for (std::size_t r = 0; r < rows.size(); ++r)
            if (rows[r].name == name)
                return int(r);
        return -1;
    }

    // The reference for added windows: parses the text form, computes N weights from it and
    // derives the figures, all without the view. The text must be a valid specification.
    static fourier::WindowFigures designFigures(const std::string& text, int N)
    {
        return fourier::windowFigures(
            fourier::windowSpecWeights(fourier::parseWindowSpec(text), std::size_t(N)));
    }

    // Every figure cell of the row reads a number (a percentage for the
    // overlaps) or "not measurable".
    static void expectFigureCells(const ComparisonView& v, int row)
    {
        // Column 0 is the name and the signal columns come after the figures, so this range covers
        // exactly the figures.
        for (int c = 1; c < v.model()->firstSignalColumn(); ++c) {
            QString text = v.model()->plainText(row, c);
            if (text == ComparisonModel::kNotMeasurable)
                continue;
            text.remove(QStringLiteral(" %"));
            bool number = false;
            const double value = text.toDouble(&number);
            EXPECT_TRUE(number && std::isfinite(value))
                << "column " << c << ": " << text.toStdString();
        }
    }

private:
    BoxCatcher m_boxes;
};

struct AddCase
{
    const char* name;
    const char* family;
    // Typed exactly as given, spaces included; empty for families that take no parameter.
    const char* typed;
    // The list's name for it: the text form.
    const char* text;
};

class ComparisonAddValid : public ComparisonAdd, public testing::WithParamInterface<AddCase>
{
};

// Adds one design and checks it everywhere it appears: the list, the table, the figures and the
// signal errors. The errors must be there at once, from the samples of the last cycle.
TEST_P(ComparisonAddValid, ListsTheDesignWithItsFiguresAndItsErrorsOnThisSignal)
{
    const AddCase& c = GetParam();
    ComparisonView& v = opened();
    const int N = form().FFT1->SpectrumSize();
    const int listed = v.windowList()->count();
    // Whether the new window gets a curve depends on how many are already ticked, so the expected
    // note is derived from this count and not fixed.
    int shownBefore = 0;
    for (int i = 0; i < listed; ++i)
        shownBefore += v.windowList()->item(i)->checkState() == Qt::Checked ? 1 : 0;
    add(v, c.family, c.typed);
    EXPECT_TRUE(boxes().texts().isEmpty()) << boxes().texts().join(' ').toStdString();
    // Shown while a colour is free, else listed with a word why not.
    EXPECT_EQ(v.note()->text().isEmpty(), shownBefore < ComparisonView::kMaxShown)
        << v.note()->text().toStdString();
    // An added window goes to the end of the list, so its item number is the old count.
    ASSERT_EQ(v.windowList()->count(), listed + 1);
    EXPECT_EQ(v.windowList()->item(listed)->text(), QString::fromUtf8(c.text));
    ASSERT_EQ(v.table()->model()->rowCount(), listed + 1);
    const int row = rowNamed(v, QString::fromUtf8(c.text));
    ASSERT_GE(row, 0);
    const ComparisonModel::Row& shown = v.model()->rows()[std::size_t(row)];
    ASSERT_TRUE(shown.figures.has_value());
    // Exact equality: the view must compute the figures from the same weights as the text form
    // gives, not from weights rounded on the way.
    EXPECT_TRUE(sameFigures(*shown.figures, designFigures(c.text, N)));
    expectFigureCells(v, row);

    // The errors are those of the engine applying the weights rounded to
    // double, worked out here on a comparison of its own.
    const std::vector<long double> weights =
        fourier::windowSpecWeights(fourier::parseWindowSpec(c.text), std::size_t(N));
    SignalComparison alone;
    // The long double weights are narrowed to double here, as the engine takes them. Comparing
    // without this step would give small differences in the last bits.
    alone.setWindows(
        {{TFastFourierWgtWin::fwUserDef, std::vector<double>(weights.begin(), weights.end())}});
    // Uses the very samples and harmonic of the last cycle. A cycle between adding and this call
    // would change the samples, so the zero count at the end also guards this comparison.
    alone.update(form().lastSamples(), form().settings().harmonic);
    for (std::size_t k = 0; k < 3; ++k) {
        SCOPED_TRACE("component " + std::to_string(k));
        const ComponentError& expected = alone.errors(0)[k];
        // Checked on its own, because two unmeasured entries would agree with each other and show
        // nothing.
        EXPECT_NE(shown.errors[k].state, ComponentRow::State::Unmeasured);
        EXPECT_EQ(shown.errors[k].state, expected.state);
        EXPECT_EQ(std::bit_cast<std::uint64_t>(shown.errors[k].lineError),
                  std::bit_cast<std::uint64_t>(expected.lineError));
        EXPECT_EQ(std::bit_cast<std::uint64_t>(shown.errors[k].amplitudeError),
                  std::bit_cast<std::uint64_t>(expected.amplitudeError));
        const QString cell = v.model()->plainText(row, v.model()->firstSignalColumn() + int(2 * k));
        if (expected.state == ComponentRow::State::Estimated) {
            EXPECT_NEAR(cell.toDouble(), expected.lineError, 0.00006) << cell.toStdString();
        }
    }
    EXPECT_EQ(cycles(), 0);
}

// The second Kaiser case types " 8.60 " and expects "kaiser:8.6": spaces and trailing zeros vanish
// in the text form. The HFT families type nothing.
INSTANTIATE_TEST_SUITE_P(
    Designs, ComparisonAddValid,
    testing::Values(AddCase{"Kaiser", "Kaiser", "8.6", "kaiser:8.6"},
                    AddCase{"KaiserWithSpacesAndZeros", "Kaiser", " 8.60 ", "kaiser:8.6"},
                    AddCase{"Chebyshev", "Dolph\u2013Chebyshev", "100", "chebyshev:100"},
                    AddCase{"Tukey", "Tukey", "0.25", "tukey:0.25"},
                    AddCase{"Gaussian", "Gaussian", "2.5", "gaussian:2.5"},
                    AddCase{"Hft70", "HFT70", "", "hft70"},
                    AddCase{"Hft90d", "HFT90D", "", "hft90d"},
                    AddCase{"Hft95", "HFT95", "", "hft95"}),
    testsupport::CaseName());

struct RefusedCase
{
    const char* name;
    const char* family;
    const char* typed;
    // Accepted before, so the field has a value of the user's to go back to.
    const char* valid;
    // What the note must name: the parameter and its accepted range.
    const char* range;
};

class ComparisonAddRefused : public ComparisonAdd, public testing::WithParamInterface<RefusedCase>
{
};

// Adds a valid window first, then tries the refused text. The list and table must stay as they
// were after the valid one, the note must state the range, and the field must return to the
// accepted value.
TEST_P(ComparisonAddRefused, AddsNothingAndNamesTheRange)
{
    const RefusedCase& c = GetParam();
    ComparisonView& v = opened();
    add(v, c.family, c.valid);
    // Cleared so that the note read later can only come from the refused attempt; the valid one
    // may have left a note when no colour was free.
    v.note()->clear();
    const QString before = v.tableText();
    const int listed = v.windowList()->count();
    const QString kept = QString::fromUtf8(c.valid);
    // The field has to keep the accepted text after adding, otherwise the later check for going
    // back to it would have no basis.
    ASSERT_EQ(v.adder()->parameterField()->text(), kept);
    add(v, c.family, c.typed);
    EXPECT_EQ(v.windowList()->count(), listed);
    EXPECT_EQ(v.tableText(), before);
    EXPECT_TRUE(v.note()->text().contains(QString::fromUtf8(c.range)))
        << v.note()->text().toStdString();
    EXPECT_EQ(v.adder()->parameterField()->text(), kept);
    EXPECT_TRUE(
        v.adder()->parameterField()->placeholderText().contains(QString::fromUtf8(c.range)));
}

// Several values lie just outside their range: 19.9 against a lower end of 20, 1.01 against an
// upper end of 1. The text "inf" reads as a number and must be refused all the same, and a decimal
// comma is not accepted as a point.
INSTANTIATE_TEST_SUITE_P(
    Parameters, ComparisonAddRefused,
    testing::Values(RefusedCase{"KaiserNegative", "Kaiser", "-1", "7", "\u03b2 0\u2026100"},
                    RefusedCase{"KaiserNotANumber", "Kaiser", "abc", "7", "\u03b2 0\u2026100"},
                    RefusedCase{"KaiserEmpty", "Kaiser", "", "7", "\u03b2 0\u2026100"},
                    RefusedCase{"KaiserInfinite", "Kaiser", "inf", "7", "\u03b2 0\u2026100"},
                    RefusedCase{"KaiserDecimalComma", "Kaiser", "8,6", "7", "\u03b2 0\u2026100"},
                    RefusedCase{"ChebyshevBelow20", "Dolph\u2013Chebyshev", "19.9", "80",
                                "side lobes 20\u2026200 dB"},
                    RefusedCase{"TukeyAbove1", "Tukey", "1.01", "0.3", "\u03b1 0\u20261"},
                    RefusedCase{"GaussianBelowHalf", "Gaussian", "0.1", "2", "\u03b1 0.5\u202620"}),
    testsupport::CaseName());

// Duplicates are recognised by the text form and not by the typed text: "8.6" and "8.60" both
// become kaiser:8.6. The second attempt adds no row and the note says which window is already
// there.
TEST_F(ComparisonAdd, AWindowAlreadyListedIsNotAddedTwice)
{
    ComparisonView& v = opened();
    add(v, "Kaiser", "8.6");
    const int listed = v.windowList()->count();
    add(v, "Kaiser", "8.60");
    EXPECT_EQ(v.windowList()->count(), listed);
    EXPECT_EQ(v.model()->rowCount(), listed);
    EXPECT_TRUE(v.note()->text().contains(QStringLiteral("kaiser:8.6 is already listed")))
        << v.note()->text().toStdString();
    // The same rule for a family without a parameter: two clicks on Add give one new entry.
    add(v, "HFT95", "");
    add(v, "HFT95", "");
    EXPECT_EQ(v.windowList()->count(), listed + 1);
}

// The field is switched off for the three flat-top windows and must come back on when a family
// with a parameter is chosen. The helper add() relies on this to decide whether to type.
TEST_F(ComparisonAdd, TheFlatTopsTakeNoParameter)
{
    ComparisonView& v = opened();
    for (const char* family : {"HFT70", "HFT90D", "HFT95"}) {
        v.adder()->familyBox()->setCurrentIndex(v.adder()->familyBox()->findText(family));
        EXPECT_FALSE(v.adder()->parameterField()->isEnabled()) << family;
    }
    v.adder()->familyBox()->setCurrentIndex(v.adder()->familyBox()->findText("Tukey"));
    EXPECT_TRUE(v.adder()->parameterField()->isEnabled());
}

struct ExtremeCase
{
    const char* name;
    const char* family;
    const char* typed;
    const char* text;
};

class ComparisonExtremes : public ComparisonAdd, public testing::WithParamInterface<ExtremeCase>
{
};

// The ends of each range: every cell a number or "not measurable", and no
// fault or exception on the way.
TEST_P(ComparisonExtremes, ReadAsNumbersOrNotMeasurable)
{
    const ExtremeCase& c = GetParam();
    ComparisonView& v = opened();
    add(v, c.family, c.typed);
    QApplication::processEvents();
    EXPECT_TRUE(boxes().texts().isEmpty()) << boxes().texts().join(' ').toStdString();
    const int row = rowNamed(v, QString::fromUtf8(c.text));
    // On failure the note is printed, as it gives the view's reason for not listing the window.
    ASSERT_GE(row, 0) << v.note()->text().toStdString();
    ASSERT_TRUE(v.model()->rows()[std::size_t(row)].figures.has_value());
    EXPECT_TRUE(sameFigures(*v.model()->rows()[std::size_t(row)].figures,
                            designFigures(c.text, form().FFT1->SpectrumSize())));
    expectFigureCells(v, row);
    const QString text = v.tableText();
    EXPECT_FALSE(text.contains(QStringLiteral("nan"), Qt::CaseInsensitive));
    EXPECT_FALSE(text.contains(QStringLiteral("inf"), Qt::CaseInsensitive));
    // A cycle with the design listed is fault-free too.
    form().ScrollBar1->setValue(form().ScrollBar1->value() == 0 ? 1 : 0);
    // The slider went to 1 if it stood at 0 and to 0 otherwise, so its value certainly changed and
    // a cycle ran. The queued update is carried out here, before the texts are read again.
    QApplication::processEvents();
    EXPECT_TRUE(boxes().texts().isEmpty()) << boxes().texts().join(' ').toStdString();
    EXPECT_FALSE(v.tableText().contains(QStringLiteral("nan"), Qt::CaseInsensitive));
}

INSTANTIATE_TEST_SUITE_P(
    RangeEnds, ComparisonExtremes,
    testing::Values(ExtremeCase{"Kaiser50", "Kaiser", "50", "kaiser:50"},
                    ExtremeCase{"Kaiser100", "Kaiser", "100", "kaiser:100"},
                    ExtremeCase{"Chebyshev200", "Dolph\u2013Chebyshev", "200", "chebyshev:200"},
                    ExtremeCase{"Tukey0", "Tukey", "0", "tukey:0"},
                    ExtremeCase{"Tukey1", "Tukey", "1", "tukey:1"},
                    ExtremeCase{"GaussianHalf", "Gaussian", "0.5", "gaussian:0.5"},
                    ExtremeCase{"Gaussian20", "Gaussian", "20", "gaussian:20"}),
    testsupport::CaseName());

// Adds two windows and removes them again, after which the table's text must be exactly what it
// was at the start. A built-in window must survive the same click, with a note in reply.
TEST_F(ComparisonAdd, AnAddedWindowCanBeRemovedABenchWindowCannot)
{
    ComparisonView& v = opened();
    const QString before = v.tableText();
    add(v, "Gaussian", "3");
    add(v, "Kaiser", "5");
    // Eight built-in windows at items 0 to 7, so the added ones are items 8 and 9.
    ASSERT_EQ(v.windowList()->count(), 10);
    v.windowList()->setCurrentRow(8);
    QTest::mouseClick(v.removeButton(), Qt::LeftButton);
    ASSERT_EQ(v.windowList()->count(), 9);
    // Removing item 8 moves the later window up, from 9 to 8. Both removals below therefore select
    // the same row.
    EXPECT_EQ(v.windowList()->item(8)->text(), QStringLiteral("kaiser:5"));
    EXPECT_EQ(rowNamed(v, QStringLiteral("gaussian:3")), -1);
    EXPECT_EQ(v.table()->model()->rowCount(), 9);
    EXPECT_FALSE(v.tableText().contains(QStringLiteral("gaussian:3")));
    v.windowList()->setCurrentRow(8);
    QTest::mouseClick(v.removeButton(), Qt::LeftButton);
    EXPECT_EQ(v.tableText(), before);

    v.windowList()->setCurrentRow(0);
    QTest::mouseClick(v.removeButton(), Qt::LeftButton);
    EXPECT_EQ(v.windowList()->count(), 8);
    EXPECT_EQ(v.tableText(), before);
    EXPECT_FALSE(v.note()->text().isEmpty());
}

TEST_F(ComparisonAdd, AddedWindowsTakeAFreeColourOnly)
{
    ComparisonView& v = opened();
    const auto shownCount = [&v] {
        int shown = 0;
        for (int i = 0; i < v.windowList()->count(); ++i)
            shown += v.windowList()->item(i)->checkState() == Qt::Checked ? 1 : 0;
        return shown;
    };
    // Five windows are added, one more than can be shown, so the colours run out whatever number
    // was ticked at the start. The last one is still listed, but without a tick, and the note
    // names it.
    for (const char* beta : {"1", "2", "3", "4", "5"})
        add(v, "Kaiser", beta);
    EXPECT_EQ(shownCount(), ComparisonView::kMaxShown);
    EXPECT_EQ(v.shapeChart()->Legend().size(), std::size_t(ComparisonView::kMaxShown));
    EXPECT_EQ(v.windowList()->item(v.windowList()->count() - 1)->checkState(), Qt::Unchecked);
    EXPECT_TRUE(v.note()->text().contains(QStringLiteral("kaiser:5")))
        << v.note()->text().toStdString();
}

TEST_F(ComparisonTest, TheFiguresColumnsInTheirOrder)
{
    ComparisonView& v = opened();
    QStringList headers;
    for (int c = 1; c < v.model()->firstSignalColumn(); ++c)
        headers << v.model()->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
    EXPECT_EQ(headers,
              QStringList({"Coherent gain", "ENBW (lines)", "Processing loss (dB)",
                           "Scalloping loss (dB)", "Worst-case loss (dB)", "Highest side lobe (dB)",
                           "Side-lobe fall-off (dB/octave)", "3 dB bandwidth (lines)",
                           "6 dB bandwidth (lines)", "First null (lines)",
                           "Overlap correlation 50 %", "Overlap correlation 75 %"}));
    // The Hann window ("Cos2") overlaps itself by 1/6 at half its length.
    const int row = 2;
    ASSERT_TRUE(v.model()->rows()[std::size_t(row)].name.startsWith(QStringLiteral("Cos2")));
    const fourier::WindowFigures& hann = *v.model()->rows()[std::size_t(row)].figures;
    const int overlap = columnOf(v, QStringLiteral("Overlap correlation 50 %"));
    // 1/6 is 0.1667, shown as a percentage with one decimal place. The sort value behind the cell
    // stays the plain fraction, which the next check compares exactly.
    EXPECT_EQ(v.model()->plainText(row, overlap), QStringLiteral("16.7 %"));
    EXPECT_EQ(v.model()->index(row, overlap).data(Qt::UserRole).toDouble(),
              hann.overlapCorrelation50);
    const int loss = columnOf(v, QStringLiteral("Processing loss (dB)"));
    // Losses are printed with three decimals and the fall-off with one, so each text is rebuilt
    // here from the unrounded figure.
    EXPECT_EQ(v.model()->plainText(row, loss), QString::number(hann.processingLoss, 'f', 3));
    EXPECT_EQ(
        v.model()->plainText(row, columnOf(v, QStringLiteral("Side-lobe fall-off (dB/octave)"))),
        QString::number(hann.sideLobeFallOff, 'f', 1));
}

} // namespace

namespace {

struct RoundingCase
{
    const char* name;
    // Given in lines and shown with four decimals; the amplitude error after it is in percent and
    // has three.
    double lineError;
    double amplitudeError;
    // As a user must read them: four and three places, a minus only where
    // the printed digits are not all zero.
    const char* lineText;
    const char* amplitudeText;
};

class ComparisonSigns : public ComparisonTest, public testing::WithParamInterface<RoundingCase>
{
};

// A value negative only by rounding reads "+0.0000", in the table as shown
// (with the best mark: the only row is the best) and as copied.
TEST_P(ComparisonSigns, AValueNegativeOnlyByRoundingHasNoMinus)
{
    const RoundingCase& c = GetParam();
    ComparisonView& v = opened();
    ComponentError error;
    error.state = ComponentRow::State::Estimated;
    error.lineError = c.lineError;
    error.amplitudeError = c.amplitudeError;
    // Replaces all rows by one made-up row with no figures and the same error for all three
    // components. Being alone, it is the best in each error column, so every shown cell carries
    // the mark.
    v.model()->setRows({{QStringLiteral("probe"), std::nullopt, {error, error, error}}});
    const QAbstractItemModel& shown = *v.table()->model();
    ASSERT_EQ(shown.rowCount(), 1);
    const QStringList copied = v.tableText().split(QLatin1Char('\n'))[1].split(QLatin1Char('\t'));
    for (int k = 0; k < 3; ++k) {
        const int line = v.model()->firstSignalColumn() + 2 * k;
        // Each component is checked in both of its columns: with the mark as shown, and without it
        // as copied.
        for (const auto& [column, text] :
             {std::pair{line, c.lineText}, {line + 1, c.amplitudeText}}) {
            SCOPED_TRACE(column);
            EXPECT_EQ(shown.index(0, column).data().toString(),
                      ComparisonModel::kBestMark + QString::fromLatin1(text));
            EXPECT_EQ(copied[column], QString::fromLatin1(text));
        }
    }
}

// Rounding decides the sign: -0.00004 becomes 0.0000 at four places and so gets a plus, while
// -0.00006 becomes 0.0001 and keeps its minus. Negative zero must read the same as a tiny value.
INSTANTIATE_TEST_SUITE_P(
    Values, ComparisonSigns,
    testing::Values(RoundingCase{"TinyNegative", -0.00004, -0.0004, "+0.0000", "+0.000"},
                    RoundingCase{"NegativeZero", -0.0, -0.0, "+0.0000", "+0.000"},
                    RoundingCase{"TinyPositive", 0.00004, 0.0004, "+0.0000", "+0.000"},
                    RoundingCase{"NegativeEnough", -0.00006, -0.0006, "-0.0001", "-0.001"},
                    RoundingCase{"Negative", -0.0123, -1.25, "-0.0123", "-1.250"}),
    testsupport::CaseName());

struct SettingsCase
{
    const char* name;
    int noisePosition;
    int freqPosition;
};

class ComparisonStars : public ComparisonTest, public testing::WithParamInterface<SettingsCase>
{
};

// Each error column stars the row of smallest |error| among the estimated
// ones, in bold, and no other; at these settings some column's most
// negative error is another row's, so a star by sign would be seen.
TEST_P(ComparisonStars, TheStarMarksTheSmallestMagnitude)
{
    const SettingsCase& c = GetParam();
    placeSlider(form().ScrollBar1, c.noisePosition);
    placeSlider(form().SBFreq1, c.freqPosition);
    ComparisonView& v = opened();
    const auto& rows = v.model()->rows();
    bool signDiffers = false;
    // The six error columns are addressed by one number: s / 2 is the component, and an even s
    // means line error, an odd one amplitude error. Column 3 is thus the amplitude error of
    // component 1.
    for (int s = 0; s < 6; ++s) {
        const int column = v.model()->firstSignalColumn() + s;
        SCOPED_TRACE(v.model()
                         ->headerData(column, Qt::Horizontal, Qt::DisplayRole)
                         .toString()
                         .toStdString());
        // Stays at -1 if no row has an estimate for this component. No source row equals -1, so in
        // that case any star would fail the test.
        int smallest = -1;
        int lowest = -1;
        for (int r = 0; r < int(rows.size()); ++r) {
            const ComponentError& e = rows[std::size_t(r)].errors[std::size_t(s / 2)];
            if (e.state != ComponentRow::State::Estimated)
                continue;
            const double value = s % 2 == 0 ? e.lineError : e.amplitudeError;
            const auto at = [&](int other) {
                const ComponentError& o = rows[std::size_t(other)].errors[std::size_t(s / 2)];
                return s % 2 == 0 ? o.lineError : o.amplitudeError;
            };
            // The strict comparison keeps the first row in model order when two errors have the
            // same magnitude, and the view has to settle ties in the same way.
            if (smallest < 0 || std::abs(value) < std::abs(at(smallest)))
                smallest = r;
            if (lowest < 0 || value < at(lowest))
                lowest = r;
        }
        signDiffers = signDiffers || smallest != lowest;
        const auto* shown = qobject_cast<const QSortFilterProxyModel*>(v.table()->model());
        ASSERT_NE(shown, nullptr);
        for (int r = 0; r < shown->rowCount(); ++r) {
            const QModelIndex cell = shown->index(r, column);
            // The proxy's row is translated back, since the smallest error was looked for in the
            // model's order.
            const int source = shown->mapToSource(cell).row();
            const bool starred = cell.data().toString().startsWith(ComparisonModel::kBestMark);
            EXPECT_EQ(starred, source == smallest) << "row " << source;
            EXPECT_EQ(cell.data(Qt::FontRole).value<QFont>().bold(), source == smallest);
        }
    }
    // Protects the test itself: if the smallest magnitude were also the most negative value in
    // every column, a star chosen by sign would pass too.
    EXPECT_TRUE(signDiffers) << "choose settings where the sign would pick another row";
}

INSTANTIATE_TEST_SUITE_P(States, ComparisonStars,
                         testing::Values(SettingsCase{"Noise60_m37", 40, 63},
                                         SettingsCase{"Noise100_m12", 0, 88},
                                         SettingsCase{"Clean_m45", 100, 55}),
                         testsupport::CaseName());

struct ResortCase
{
    const char* name;
    // The sorted column: this many after the first signal column.
    int signalColumn;
    int noisePosition;
    int nextNoisePosition;
};

class ComparisonResort : public ComparisonTest, public testing::WithParamInterface<ResortCase>
{
};

// Sorted by an error column, the open table follows a cycle: its rows come
// back in the order of the new errors, each showing its own new text.
TEST_P(ComparisonResort, ACycleResortsTheOpenTable)
{
    const ResortCase& c = GetParam();
    placeSlider(form().ScrollBar1, c.noisePosition);
    ComparisonView& v = opened();
    const int column = v.model()->firstSignalColumn() + c.signalColumn;
    QHeaderView* header = v.table()->horizontalHeader();
    // The error columns may lie outside the visible part, where a click on the heading would miss.
    // Scrolling has to come before the position is computed, because it moves the sections.
    v.table()->scrollTo(v.table()->model()->index(0, column));
    QTest::mouseClick(
        header->viewport(), Qt::LeftButton, Qt::NoModifier,
        QPoint(header->sectionViewportPosition(column) + header->sectionSize(column) / 2,
               header->height() / 2));
    // Confirms that the click sorted by this column; otherwise the later order would say nothing.
    ASSERT_EQ(header->sortIndicatorSection(), column);
    const auto shownNames = [&] {
        QStringList names;
        for (int r = 0; r < v.table()->model()->rowCount(); ++r)
            names << v.table()->model()->index(r, 0).data().toString();
        return names;
    };
    const QStringList before = shownNames();

    form().ScrollBar1->setValue(c.nextNoisePosition);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !v.signalStale(); }));
    QApplication::processEvents();
    std::vector<double> values = shownColumn(v, column);
    // One click sorts in rising order, and the new values must obey it although the header was not
    // clicked again.
    EXPECT_TRUE(std::is_sorted(values.begin(), values.end()));
    // With an unchanged order, a table that failed to sort again could pass, so the two noise
    // positions must be chosen to give different orders.
    EXPECT_NE(shownNames(), before) << "the cycle must change the order";
    const auto* sorted = qobject_cast<const QSortFilterProxyModel*>(v.table()->model());
    ASSERT_NE(sorted, nullptr);
    for (int r = 0; r < sorted->rowCount(); ++r) {
        const int source = sorted->mapToSource(sorted->index(r, 0)).row();
        const ComponentError& e =
            v.model()->rows()[std::size_t(source)].errors[std::size_t(c.signalColumn / 2)];
        const double value = c.signalColumn % 2 == 0 ? e.lineError : e.amplitudeError;
        QString text = sorted->index(r, column).data().toString();
        // The mark has to go before the text can be read as a number; the best row would otherwise
        // read as 0.
        text.remove(ComparisonModel::kBestMark);
        // Half a unit in the last place shown: four places for line errors, three for amplitude
        // errors.
        EXPECT_NEAR(text.toDouble(), value, c.signalColumn % 2 == 0 ? 0.00005 : 0.0005);
    }
}

INSTANTIATE_TEST_SUITE_P(Columns, ComparisonResort,
                         testing::Values(ResortCase{"CosineLine", 0, 60, 20},
                                         ResortCase{"FixedSineAmplitude", 3, 50, 10}),
                         testsupport::CaseName());

struct FrozenCase
{
    const char* name;
    // Share of the sideways scroll range.
    double scrolled;
    // A column to sort by first, or -1.
    int sortColumn;
};

class ComparisonFrozen : public ComparisonTest, public testing::WithParamInterface<FrozenCase>
{
};

// However far the table scrolls sideways, the names stay over the first
// column's place, row for row with the cells beside them.
TEST_P(ComparisonFrozen, TheNamesStayInSight)
{
    const FrozenCase& c = GetParam();
    ComparisonView& v = opened();
    auto* table = qobject_cast<FrozenColumnTable*>(v.table());
    ASSERT_NE(table, nullptr);
    if (c.sortColumn >= 0)
        table->sortByColumn(c.sortColumn, Qt::DescendingOrder);
    QScrollBar* sideways = table->horizontalScrollBar();
    // Without a scroll range, every case would test the same unscrolled table.
    ASSERT_GT(sideways->maximum(), 0) << "the table must be wider than its place";
    sideways->setValue(int(std::lround(c.scrolled * sideways->maximum())));
    QApplication::processEvents();

    QTableView* names = table->frozenView();
    EXPECT_TRUE(names->isVisible());
    // The overlay covers the heading and all visible rows of the first column, and starts inside
    // the table's frame.
    EXPECT_EQ(names->geometry(),
              QRect(table->frameWidth(), table->frameWidth(), table->columnWidth(0),
                    table->viewport()->height() + table->horizontalHeader()->height()));
    // Sharing the model and the selection makes sorting and selecting act on both views at once;
    // separate ones could drift apart.
    EXPECT_EQ(names->model(), table->model());
    EXPECT_EQ(names->selectionModel(), table->selectionModel());
    for (int col = 1; col < table->model()->columnCount(); ++col)
        EXPECT_TRUE(names->isColumnHidden(col)) << col;
    for (int r = 0; r < table->model()->rowCount(); ++r) {
        const QModelIndex name = table->model()->index(r, 0);
        // The overlay's cell lies on the row's cells, its text the row's name.
        const QRect cell = names->visualRect(name);
        // visualRect() counts from below the heading in each view, so each heading's height is
        // added before the two tops are compared.
        EXPECT_EQ(cell.top() + names->horizontalHeader()->height(),
                  table->visualRect(table->model()->index(r, 1)).top() +
                      table->horizontalHeader()->height());
        // The overlay itself must not scroll sideways, whatever the table beside it does.
        EXPECT_EQ(cell.left(), 0);
        EXPECT_EQ(names->indexAt(cell.center()), name);
        EXPECT_EQ(
            name.data().toString().left(4),
            v.model()
                ->rows()[std::size_t(qobject_cast<const QSortFilterProxyModel*>(table->model())
                                         ->mapToSource(name)
                                         .row())]
                .name.left(4));
    }
    // What is under the first column's place is the overlay.
    const QPoint left = names->viewport()->mapTo(&v, QPoint(2, 2));
    // Asked from the view's side, this finds the topmost widget at that point, so an overlay that
    // is placed correctly but lies behind the table would be caught.
    EXPECT_EQ(v.childAt(left), names->viewport());
}

INSTANTIATE_TEST_SUITE_P(Scrolls, ComparisonFrozen,
                         testing::Values(FrozenCase{"Unscrolled", 0, -1},
                                         FrozenCase{"Halfway", 0.5, -1},
                                         FrozenCase{"FarRight", 1, -1},
                                         FrozenCase{"FarRightSortedByEnbw", 1, 2}),
                         testsupport::CaseName());

struct SizeCase
{
    const char* name;
    int width;
    int height;
};

class ComparisonChartsAlign : public ComparisonTest, public testing::WithParamInterface<SizeCase>
{
};

// The range box sits above the response chart, not in it: both charts start
// and end at the same height and share the width.
TEST_P(ComparisonChartsAlign, TheChartsTopsLineUp)
{
    ComparisonView& v = opened();
    v.resize(GetParam().width, GetParam().height);
    // Lets the layout take up the new size before positions are read.
    QApplication::processEvents();
    // The three widgets may have different parents, so their corners are all mapped to the view
    // before being compared.
    const QRect shape(v.shapeChart()->mapTo(&v, QPoint(0, 0)), v.shapeChart()->size());
    const QRect response(v.responseChart()->mapTo(&v, QPoint(0, 0)), v.responseChart()->size());
    const QRect box(v.rangeBox()->mapTo(&v, QPoint(0, 0)), v.rangeBox()->size());
    EXPECT_EQ(shape.top(), response.top());
    EXPECT_EQ(shape.height(), response.height());
    // One pixel is allowed because an odd width cannot be halved evenly.
    EXPECT_LE(std::abs(shape.width() - response.width()), 1);
    EXPECT_LT(box.bottom(), response.top());
    EXPECT_EQ(box.right(), response.right());
}

INSTANTIATE_TEST_SUITE_P(Sizes, ComparisonChartsAlign,
                         testing::Values(SizeCase{"Opened", 1100, 720}, SizeCase{"Small", 760, 560},
                                         SizeCase{"Large", 1600, 1000}),
                         testsupport::CaseName());

struct NameCase
{
    const char* name;
    // The list's item to select; -1 clears the text (nothing selected),
    // -2 leaves the list as the program starts it.
    int item;
    // The name the main window gives the weighting; the entry marked.
    const char* shown;
    // The list item and model row carrying the mark. It is 0 for both "None" and "Rectangle": one
    // entry goes by two names, depending on what the main window has selected.
    int entry;
    // The main window's list reads the name too.
    bool listShowsIt;
};

class ComparisonMainName : public ComparisonTest, public testing::WithParamInterface<NameCase>
{
};

// The weighting the main window applies is named as the main window names
// it, in the comparison's list, table and legends alike.
TEST_P(ComparisonMainName, TheMainWindowsWeightingHasItsName)
{
    const NameCase& c = GetParam();
    // The value -2 skips the selection altogether, so that case sees the form exactly as it
    // starts. An index of -1 is still passed on and leaves nothing selected.
    if (c.item != -2) {
        form().CBoxWind->SetItemIndex(c.item);
        form().CBoxWindChange(nullptr);
        cycles();
    }
    ComparisonView& v = opened();
    const QString shown = QString::fromLatin1(c.shown);
    if (c.listShowsIt) {
        EXPECT_EQ(form().CBoxWind->currentText(), shown);
    }
    EXPECT_EQ(v.windowList()->item(c.entry)->text(), shown + QStringLiteral(" (main window)"));
    EXPECT_EQ(v.model()->rows()[std::size_t(c.entry)].name,
              shown + QStringLiteral(" (main window)"));
    for (int e = 0; e < v.windowList()->count(); ++e) {
        // Only one entry may carry the mark, so a leftover one on another window is caught here.
        if (e != c.entry) {
            EXPECT_FALSE(v.windowList()->item(e)->text().contains(QStringLiteral("main window")));
        }
    }
    // Rectangle is among the first shown: its curve is named as listed.
    ASSERT_EQ(v.windowList()->item(0)->checkState(), Qt::Checked);
    // The first curve is entry 0. If that is the applied weighting, it bears the main window's
    // name for it, such as "None"; otherwise it keeps its own. The legend leaves out the "(main
    // window)" suffix.
    const QString rectangle = c.entry == 0 ? shown : QStringLiteral("Rectangle");
    EXPECT_EQ(v.shapeChart()->Legend().front().name, rectangle);
    EXPECT_EQ(v.responseChart()->Legend().front().name, rectangle);
}

INSTANTIATE_TEST_SUITE_P(Selections, ComparisonMainName,
                         testing::Values(NameCase{"AtStart", -2, "None", 0, true},
                                         NameCase{"Rectangle", 0, "Rectangle", 0, true},
                                         NameCase{"Hamming", 4, "Hamming", 4, true},
                                         NameCase{"TextCleared", -1, "None", 0, false}),
                         testsupport::CaseName());

struct FocusCase
{
    const char* name;
    // 0: the figure table, 1: the window list, 2: the Accuracy page's seed.
    int where;
};

class ComparisonCtrlW : public ComparisonTest, public testing::WithParamInterface<FocusCase>
{
};

// The shortcut must work wherever the focus is, even in a field that handles keys itself. Closing
// only hides the view, so the same object has to appear when it is opened again.
TEST_P(ComparisonCtrlW, ClosesTheViewFromAnyField)
{
    ComparisonView& v = opened();
    v.activateWindow();
    // A shortcut is only matched in the active window, and a widget can only hold the focus there.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&v));
    QWidget* target = nullptr;
    switch (GetParam().where) {
    case 0:
        target = v.table();
        break;
    case 1:
        target = v.windowList();
        break;
    default:
        // A widget on a hidden tab cannot take the focus, so its page is brought to the front
        // first.
        v.tabs()->setCurrentWidget(v.accuracyPage());
        target = v.accuracyPage()->findChild<QWidget*>(QStringLiteral("SeedField"));
        break;
    }
    ASSERT_NE(target, nullptr);
    target->setFocus();
    // Makes sure the key is sent from the intended field; without it, each case could end up
    // testing the same default focus.
    ASSERT_TRUE(QTest::qWaitFor([&] { return target->hasFocus(); }));
    QTest::keyClick(target, Qt::Key_W, Qt::ControlModifier);
    EXPECT_FALSE(v.isVisible());
    // Hidden, not gone: it opens again as it was.
    openComparison();
    EXPECT_EQ(comparisonView(), &v);
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&v));
    EXPECT_EQ(cycles(), 0);
}

INSTANTIATE_TEST_SUITE_P(Focus, ComparisonCtrlW,
                         testing::Values(FocusCase{"Table", 0}, FocusCase{"WindowList", 1},
                                         FocusCase{"AccuracySeed", 2}),
                         testsupport::CaseName());

} // namespace
