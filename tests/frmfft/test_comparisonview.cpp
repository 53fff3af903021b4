// The window comparison on the real main window: how it opens (and that
// opening runs no cycle), its "on this signal" numbers against the
// measurement the panel makes, its table's copy and sorting, the charts'
// limit of four windows, and the coalescing of cycles into one update.
#include "analysis/measurement.h"
#include "frmfft/comparisonview.h"
#include "frmfft/textgrid.h"
#include "rchart/chartmenu.h"
#include "tests/frmfft/formfixture.h"
#include "tests/support/namedcase.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QTableView>
#include <QWheelEvent>

#include <bit>
#include <cmath>
#include <vector>

namespace {

using testsupport::PrintTo;

// Drives the comparison view from the real form. A change on the form runs a cycle at once and
// leaves the view's signal numbers stale until the event loop runs its update, so a test opens the
// view with opened(), acts, waits for signalStale() to turn false where it needs fresh numbers,
// and then reads the model, table, list or charts. cycles() both counts and resets, so helpers
// that move a control swallow their own cycle and a later count of zero speaks for the test's own
// steps. itemsOf copies a chart's items, so they can be compared after the chart may have changed.
std::vector<ChartItem> itemsOf(const TRChart& chart)
{
    return {chart.Items().begin(), chart.Items().end()};
}

// Compares the coordinates bit by bit, so a NaN equals itself and -0 differs from 0; colour and
// kind take no part. Lists of different length are unequal.
bool sameItems(const std::vector<ChartItem>& a, const std::vector<ChartItem>& b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const auto& x, const auto& y) {
        return std::bit_cast<std::uint64_t>(x.x) == std::bit_cast<std::uint64_t>(y.x) &&
               std::bit_cast<std::uint64_t>(x.y) == std::bit_cast<std::uint64_t>(y.y);
    });
}

// Each test gets a new form from SetUp and with it a comparison view of its own, so ticks, sorting
// and update counts don't carry over from one test to the next.
class ComparisonTest : public FormFixture
{
protected:
    ComparisonView* view() { return form().comparisonView(); }

    // Opens the view and lets its first update run.
    ComparisonView& opened()
    {
        form().openComparison();
        // EXPECT and not ASSERT, because a fatal assertion needs a function that returns void and
        // this one returns the view.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(view()));
        // The first update comes from the event loop. Without this wait a test could read rows
        // that have no signal numbers yet.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !view()->signalStale(); }));
        return *view();
    }

    void selectWindow(const QString& name)
    {
        // findText gives -1 for a name that isn't in the list, so the names passed in must be
        // spelled exactly as the list has them.
        form().CBoxWind->SetText(name);
        form().CBoxWind->SetItemIndex(form().CBoxWind->findText(name));
        // Setting the index from code runs no cycle, so the handler is called by hand, and the
        // cycle it causes is then taken out of the count.
        form().CBoxWindChange(nullptr);
        cycles();
    }

    // The shown table's column as numbers (+inf for text), top to bottom.
    std::vector<double> shownColumn(const ComparisonView& v, int column)
    {
        std::vector<double> values;
        // This is the model the table shows, not view.model(), so the rows come in their sorted
        // order. The user role carries the number itself instead of the cell's text.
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

// Runs one test for each way of opening the view, with the same demands on all three.
class ComparisonOpens : public ComparisonTest, public testing::WithParamInterface<OpenCase>
{
protected:
    // A fatal assertion in here ends only this method and the test goes on, so the caller has to
    // check the view itself.
    void open(int how)
    {
        if (how == 0) {
            // A window shortcut: the form must be the active window.
            form().activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(&form()));
            QTest::keyClick(&form(), Qt::Key_F3);
            return;
        }
        TRChart* chart = how == 1 ? form().RChart1 : form().RChart2;
        // The click goes to the native window and finds the chart by Qt's own routing, so the
        // point, given in the chart's coordinates, must be mapped to the form's.
        QTest::mouseClick(form().windowHandle(), Qt::RightButton, Qt::NoModifier,
                          chart->mapTo(&form(), QPoint(200, 100)));
        ChartMenu* menu = chart->contextMenu();
        // The menu may open only after events have run, and its actions have a place to click only
        // once it is laid out.
        ASSERT_TRUE(QTest::qWaitFor([&] { return menu->isVisible(); }));
        // Relies on the compare entry being the last one, which
        // BothChartMenusEndWithCompareWindows checks.
        QAction* compare = menu->actions().constLast();
        QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier,
                          menu->actionGeometry(compare).center());
        EXPECT_FALSE(menu->isVisible());
    }
};

// Opens the view, calls it back with F3, closes it and opens it again. Throughout, the same object
// must serve, the generator must stand still and both charts must keep their items bit for bit.
TEST_P(ComparisonOpens, WithoutACycleAndOnceOnly)
{
    // Position 40 leaves noise on the signal, so a stray cycle would draw other noise and show up
    // in the charts' items too.
    placeSlider(form().ScrollBar1, 40);
    const std::uint32_t state = RandomState;
    const std::vector<ChartItem> signal = itemsOf(*form().RChart1);
    const std::vector<ChartItem> spectrum = itemsOf(*form().RChart2);
    open(GetParam().how);
    ASSERT_NE(view(), nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !view()->signalStale(); }));
    EXPECT_EQ(view()->windowTitle(), QStringLiteral("Window Comparison"));
    EXPECT_TRUE(view()->isWindow());
    // Unequal size limits mean that the user can resize the view.
    EXPECT_NE(view()->minimumSize(), view()->maximumSize());
    ComparisonView* first = view();
    // Opening may have made the view the active window, and the F3 shortcut works only while the
    // form is active.
    form().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form()));
    QTest::keyClick(&form(), Qt::Key_F3);
    EXPECT_TRUE(QTest::qWaitForWindowActive(first));
    EXPECT_EQ(view(), first);
    // Looks among the form's children, so a second view that was made but never returned by
    // comparisonView() would be found too.
    EXPECT_EQ(form().findChildren<ComparisonView*>().size(), 1);
    // Closing only hides the view; it must not delete it, since the pointer is used again below.
    first->close();
    EXPECT_FALSE(first->isVisible());
    open(GetParam().how);
    EXPECT_EQ(view(), first);
    EXPECT_TRUE(QTest::qWaitForWindowExposed(first));
    // Lets queued work run first, so that a cycle set off late would still be seen by the checks
    // that follow.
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

TEST_F(ComparisonTest, BothChartMenusEndWithCompareWindows)
{
    // The order matters beyond looks: open() picks the compare entry by its place at the end.
    for (TRChart* chart : {form().RChart1, form().RChart2}) {
        QStringList texts;
        for (const QAction* action : chart->contextMenu()->actions())
            texts << (action->isSeparator() ? QStringLiteral("-") : action->text());
        EXPECT_EQ(texts, QStringList({"Copy Image", QString::fromUtf8("Save Image\u2026"),
                                      QString::fromUtf8("Export Data\u2026"), "-",
                                      QString::fromUtf8("Compare Windows\u2026")}));
    }
}

// The positions are those of the scroll bars, which run against the values they stand for:
// position 63 means frequency 100 - 63 = 37, and noise position 100 means no noise.
struct SignalCase
{
    const char* name;
    int noisePosition;
    int freqPosition;
    const char* window;
};

class ComparisonSignal : public ComparisonTest, public testing::WithParamInterface<SignalCase>
{
};

// Takes one spectrum, the one in FFT1, and measures it twice: by a Measurement of the test's own
// and by the view's model. For the window chosen on the form both must agree exactly.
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
    // The weighting window's enum value serves as the index into the model's rows and into the
    // window list, so both must keep the order of the enum.
    const int entry = int(form().FFT1->WeightingWindow());
    const ComparisonModel::Row& row = v.model()->rows().at(std::size_t(entry));
    EXPECT_EQ(row.name, QString::fromLatin1(c.window) + QStringLiteral(" (main window)"));
    EXPECT_TRUE(v.windowList()->item(entry)->font().bold());
    // Row 0 holds the headings, so component k stands in row k + 1; columns 7 and 8 are the line
    // and amplitude errors.
    const QList<QStringList> shown =
        form().findChild<TextGrid*>(QStringLiteral("MeasurementTable"))->rows();
    for (std::size_t k = 0; k < 3; ++k) {
        SCOPED_TRACE("component " + std::to_string(k));
        const ComponentRow& truth = panel.rows()[k];
        const ComponentError& error = row.errors[k];
        ASSERT_EQ(error.state, truth.state);
        // Each component takes two columns, the line error first, so the third component (k = 2)
        // starts 4 columns after the first signal column.
        const QString lineCell =
            v.model()->plainText(entry, v.model()->firstSignalColumn() + int(2 * k));
        // An absent component has no estimate to compare, so only its text is checked.
        if (truth.state == ComponentRow::State::Absent) {
            EXPECT_EQ(lineCell, QStringLiteral("absent"));
            continue;
        }
        ASSERT_EQ(truth.state, ComponentRow::State::Estimated);
        // Equality to the last bit holds only while the model works out its errors by the same
        // steps in the same order. Another form that is equal on paper, such as 100 * (a - b) / b,
        // may round differently and fail here.
        EXPECT_EQ(std::bit_cast<std::uint64_t>(error.lineError),
                  std::bit_cast<std::uint64_t>(truth.estimatedLine - truth.trueLine));
        EXPECT_EQ(std::bit_cast<std::uint64_t>(error.amplitudeError),
                  std::bit_cast<std::uint64_t>(
                      (truth.estimatedAmplitude / truth.truth.amplitude - 1) * 100));
        // The panel's printed errors, to its places.
        EXPECT_NEAR(shown.at(qsizetype(k) + 1).at(7).toDouble(), error.lineError, 0.0006);
        EXPECT_NEAR(shown.at(qsizetype(k) + 1).at(8).toDouble(), error.amplitudeError, 0.006);
        // The tolerance is a tenth of the one for the panel's line error, so the comparison's cell
        // must carry one decimal place more than the panel's.
        EXPECT_NEAR(lineCell.toDouble(), error.lineError, 0.00006);
    }
    // The sliders' and the selection's cycles were swallowed while setting up, so this covers
    // opening the view and reading it.
    EXPECT_EQ(cycles(), 0);
}

INSTANTIATE_TEST_SUITE_P(States, ComparisonSignal,
                         testing::Values(SignalCase{"Hamming_Clean_m37", 100, 63, "Hamming"},
                                         SignalCase{"BlackmanHarris_Noisy_m30", 0, 70,
                                                    "Blackman-Harris"},
                                         SignalCase{"Rectangle_Noisy_m0", 20, 100, "Rectangle"},
                                         SignalCase{"Gauss_Noisy_m44", 50, 56, "Gauss"}),
                         testsupport::CaseName());

// Entry 4 of the list is Hamming and entry 2 is Cos2. The mark is a suffix to the text together
// with bold type, and both must leave the old entry when the selection moves.
TEST_F(ComparisonTest, TheMainWindowMarkFollowsTheSelection)
{
    selectWindow(QStringLiteral("Hamming"));
    ComparisonView& v = opened();
    EXPECT_TRUE(v.windowList()->item(4)->text().endsWith(QStringLiteral("(main window)")));
    selectWindow(QStringLiteral("Cos2"));
    // The selection's cycle makes the view stale, so the list is read only after the view has
    // caught up.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !v.signalStale(); }));
    EXPECT_EQ(v.windowList()->item(4)->text(), QStringLiteral("Hamming"));
    EXPECT_EQ(v.windowList()->item(2)->text(), QStringLiteral("Cos2 (main window)"));
    EXPECT_FALSE(v.windowList()->item(4)->font().bold());
}

TEST_F(ComparisonTest, CtrlCCopiesTheTableAsTabSeparatedText)
{
    placeSlider(form().SBFreq1, 63);
    ComparisonView& v = opened();
    // Without this, text left by an earlier copy could pass for the table's.
    QGuiApplication::clipboard()->clear();
    v.table()->setFocus();
    QTest::keyClick(v.table(), Qt::Key_C, Qt::ControlModifier);
    // Dropping empty parts makes the count below independent of a line break at the end of the
    // text.
    const QStringList lines =
        QGuiApplication::clipboard()->text().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // One line of headings and one for each of the eight windows.
    ASSERT_EQ(lines.size(), 1 + 8);
    const QStringList header = lines[0].split(QLatin1Char('\t'));
    ASSERT_EQ(header.size(), v.model()->columnCount());
    EXPECT_EQ(header[0], QStringLiteral("Window"));
    EXPECT_TRUE(header.contains(QStringLiteral("ENBW (lines)")));
    for (int r = 1; r < lines.size(); ++r) {
        SCOPED_TRACE(lines[r].toStdString());
        const QStringList cells = lines[r].split(QLatin1Char('\t'));
        ASSERT_EQ(cells.size(), header.size());
        // The table hasn't been sorted here, so line r must be the model's row r - 1.
        EXPECT_EQ(cells[0], v.model()->rows().at(std::size_t(r - 1)).name);
        EXPECT_FALSE(lines[r].contains(QStringLiteral("nan"), Qt::CaseInsensitive));
        // The mark for the best value belongs to the display and would keep a spreadsheet from
        // reading the cell as a number.
        EXPECT_FALSE(lines[r].contains(ComparisonModel::kBestMark));
        bool number = false;
        cells[header.indexOf(QStringLiteral("ENBW (lines)"))].toDouble(&number);
        EXPECT_TRUE(number);
    }
}

struct SortCase
{
    const char* name;
    // The same index is used for the header section, the shown model and the copied text, so it
    // counts the table's columns from 0.
    int column;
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
    const int column = GetParam().column;
    // The middle of the section keeps clear of its edges, where a press would start a resize
    // instead of a sort.
    const QPoint at(header->sectionViewportPosition(column) + header->sectionSize(column) / 2,
                    header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    std::vector<double> values = shownColumn(v, column);
    EXPECT_TRUE(std::is_sorted(values.begin(), values.end()));
    // A column of equal values counts as sorted in both directions, as would one of texts that all
    // read as infinity. Unequal ends rule that out.
    EXPECT_LT(values.front(), values.back());
    QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    values = shownColumn(v, column);
    EXPECT_TRUE(std::is_sorted(values.rbegin(), values.rend()));
    const QStringList copied = v.tableText().split(QLatin1Char('\n'));
    EXPECT_NEAR(copied[1].split(QLatin1Char('\t'))[column].toDouble(), values.front(), 0.006);
}

INSTANTIATE_TEST_SUITE_P(Columns, ComparisonSort,
                         testing::Values(SortCase{"Enbw", 2}, SortCase{"HighestSideLobe", 4}),
                         testsupport::CaseName());

TEST_F(ComparisonTest, AFifthWindowIsRefusedWithANote)
{
    ComparisonView& v = opened();
    QListWidget* list = v.windowList();
    // The test doesn't depend on which windows are ticked at the start; it notes them and adds
    // others until there are four.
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
    // Each shown window adds one item per point of the spectrum size, 4 * 2048 = 8192 in all, so
    // the item count tells how many windows are drawn.
    EXPECT_EQ(itemsWithFour, 4 * form().FFT1->SpectrumSize());
    int fifth = 0;
    // Ends because the list has more than four entries, of which just four are ticked.
    while (list->item(fifth)->checkState() == Qt::Checked)
        ++fifth;
    list->item(fifth)->setCheckState(Qt::Checked);
    // The tick is taken back within the call that set it, with no event loop in between.
    EXPECT_EQ(list->item(fifth)->checkState(), Qt::Unchecked);
    EXPECT_FALSE(v.note()->text().isEmpty());
    EXPECT_EQ(v.shapeChart()->ItemCount(), itemsWithFour);
    // Unticking one window makes room, so the same entry is now accepted, and accepting it clears
    // the note.
    list->item(checked[0])->setCheckState(Qt::Unchecked);
    list->item(fifth)->setCheckState(Qt::Checked);
    EXPECT_EQ(list->item(fifth)->checkState(), Qt::Checked);
    EXPECT_TRUE(v.note()->text().isEmpty());
}

TEST_F(ComparisonTest, TheResponseSpansTheChosenLinesFinely)
{
    ComparisonView& v = opened();
    for (int i = 0; i < v.rangeBox()->count(); ++i) {
        v.rangeBox()->setCurrentIndex(i);
        // The choice's data is the half width in lines, so the curve runs from -lines to +lines.
        const int lines = v.rangeBox()->currentData().toInt();
        SCOPED_TRACE(lines);
        const std::span<const ChartItem> items = v.responseChart()->Items();
        ASSERT_FALSE(items.empty());
        EXPECT_EQ(items.front().x, -lines);
        EXPECT_EQ(v.responseChart()->Scale1X().RangeHigh(), lines);
        int perWindow = 0;
        // The windows' curves lie one after another in the chart, each starting at -lines, so the
        // next item at that x ends the first curve. The test for 0 steps over the first curve's
        // own start.
        while (perWindow < int(items.size()) && (perWindow == 0 || items[perWindow].x != -lines))
            ++perWindow;
        // At least 32 points for each of the 2 * lines lines; for the widest choice, 1024, that is
        // 65536 points.
        EXPECT_GE(perWindow, 32 * 2 * lines);
        // A response may pass zero only by rounding, and where it vanishes it must still give a
        // finite number. The fatal assertion stops at the first bad point instead of reporting
        // thousands.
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
    // A scroll bar reports no change when set to the value it already has, so each step uses a new
    // one to get a cycle of its own.
    for (int k = 0; k < 5; ++k)
        form().ScrollBar1->setValue(10 + k);
    EXPECT_EQ(cycles(), 5);
    EXPECT_EQ(v.signalUpdates(), before);
    EXPECT_TRUE(v.signalStale());
    QApplication::processEvents();
    EXPECT_EQ(v.signalUpdates(), before + 1);
    EXPECT_FALSE(v.signalStale());
    // A second pass shows that the other four cycles left no update in the queue.
    QApplication::processEvents();
    EXPECT_EQ(v.signalUpdates(), before + 1);
}

TEST_F(ComparisonTest, AHiddenViewCatchesUpOnceWhenShown)
{
    ComparisonView& v = opened();
    v.close();
    const int before = v.signalUpdates();
    for (int k = 0; k < 3; ++k)
        form().ScrollBar1->setValue(20 + k);
    // Gives a queued update its chance to run, so the unchanged count shows that a hidden view
    // does no work.
    QApplication::processEvents();
    EXPECT_EQ(v.signalUpdates(), before);
    form().openComparison();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !v.signalStale(); }));
    QApplication::processEvents();
    // Three cycles were missed while the view was hidden, and showing it makes up for them with a
    // single update.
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
        std::vector<QString> shown;
        for (int i = 0; i < v.windowList()->count(); ++i) {
            if (v.windowList()->item(i)->checkState() == Qt::Checked)
                shown.push_back(v.windowList()->item(i)->text());
        }
        // Fatal, because the loop below uses the same index for both lists. The legend must keep
        // the order of the window list.
        ASSERT_EQ(chart->Legend().size(), shown.size());
        // The list's text may end with the main window's mark, which the legend leaves out, so the
        // legend's name only has to be its beginning.
        for (std::size_t i = 0; i < shown.size(); ++i)
            EXPECT_TRUE(shown[i].startsWith(chart->Legend()[i].name))
                << shown[i].toStdString() << " vs " << chart->Legend()[i].name.toStdString();
    }
    // The response curves have far more points than the plot has pixels across, at the widest
    // range at least 65536 each.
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
    // An angle of 120 is one notch of a common wheel: 15 degrees, counted in eighths of a degree.
    QWheelEvent wheel(centre, response.mapToGlobal(centre), QPoint(), QPoint(0, 120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(&response, &wheel);
    // Zooming in around the centre raises the lower end of the x range.
    EXPECT_GT(response.Scale1X().RangeLow(), low);
    EXPECT_EQ(cycles(), 0);
}

} // namespace
