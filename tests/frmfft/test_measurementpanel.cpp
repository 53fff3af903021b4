// The measurement panel on the real window: its rows for slider and window
// states against values worked out here from the signal's formula, its place
// in the free area, and that it leaves the cycle and the charts as they were.
#include "frmfft/measurementpanel.h"
#include "frmfft/textgrid.h"
#include "tests/frmfft/formfixture.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QImage>
#include <QMenu>
#include <QPaintEvent>

#include <cmath>
#include <numbers>
#include <ostream>
#include <string>

namespace {

// Checks the measurement panel's two grids on the real window, and the grid's partial repainting
// on a window of its own. The expected figures are worked out here from the signal's three steps,
// independently of the panel, and compared with the text of the cells. A case first sets sliders
// and window, which runs cycles, and then reads the rows. The estimator tests go through the
// context menu and rely on no cycle running between two readings, so that differences come from
// the estimator and not from new noise.
constexpr int kSize = 2048;

// The signal's three steps in radians per sample, from its formula.
double stepOf(int component, int m)
{
    // Component 0 is the cosine, 1 the fixed sine and 2 the sine set by the frequency slider. The
    // table rows follow the same order, below the header.
    const double steps[] = {0.5, 0.075, 0.01 * m};
    return steps[component];
}

double lineOf(double step)
{
    return step / (2 * std::numbers::pi) * kSize;
}

double hertzOf(double step)
{
    // The sample interval is 0.001 s, so the step 0.5 becomes 0.0796 turns per sample or 79.577
    // Hz.
    return step / (2 * std::numbers::pi) / 0.001;
}

struct PanelCase
{
    const char* label;
    // The slider's position, not the factor m itself: m is 100 minus this, so 80 stands for m =
    // 20.
    int freqPosition;
    const char* windowText;
    // The caption the panel gives the window.
    const char* shownName;
    // What the rows of the three components say in the estimate column:
    // "estimate", "absent", or the overlap text.
    const char* rows[3];
    // In spectral lines, while the amplitude tolerance is a fraction: 0.03 allows 9.7 to 10.3
    // around the true 10.
    double lineTolerance;
    double amplitudeTolerance;
};

// GoogleTest finds this by argument lookup and prints the label in failure messages instead of the
// raw bytes of the struct.
void PrintTo(const PanelCase& c, std::ostream* os)
{
    *os << c.label;
}

class PanelTest : public FormFixture
{
protected:
    TextGrid* grid(const char* name) { return form().findChild<TextGrid*>(QLatin1String(name)); }

    void selectWindow(const char* text)
    {
        const QString name = QString::fromLatin1(text);
        form().CBoxWind->SetText(name);
        // A text that is not in the list, such as None or Kaiser, gives index -1, which is how the
        // list expresses that no window is selected.
        form().CBoxWind->SetItemIndex(form().CBoxWind->findText(name));
        form().CBoxWindChange(nullptr);
        // Reading the count here drops the cycle just run, so a test that calls cycles() later
        // sees only what happened after the selection.
        cycles();
    }
};

class PanelRows : public PanelTest, public ::testing::WithParamInterface<PanelCase>
{
};

// A row that carries an estimate: truth to the printed places, estimate
// within the goal, and errors that are the estimate minus the truth.
void expectEstimatedRow(const QStringList& cells, double step, const PanelCase& c)
{
    // A row without an estimate has fewer cells. Stopping here keeps the indices up to 8 valid,
    // but ends just this helper, so the caller goes on to the next component.
    ASSERT_EQ(cells.size(), 9) << cells.join(" | ").toStdString();
    const double line = lineOf(step);
    EXPECT_EQ(cells[1], QString::number(hertzOf(step), 'f', 3));
    EXPECT_EQ(cells[2], QString::number(line, 'f', 2));
    EXPECT_EQ(cells[3], QStringLiteral("10.000"));
    const double estimatedLine = cells[5].toDouble();
    const double estimatedAmplitude = cells[6].toDouble();
    EXPECT_NEAR(estimatedLine, line, c.lineTolerance);
    EXPECT_NEAR(estimatedAmplitude, 10.0, 10.0 * c.amplitudeTolerance);
    // The record lasts 2048 * 0.001 = 2.048 s, so hertz are lines divided by 2.048. The values are
    // read back from printed cells, and the tolerance leaves room for their rounding.
    EXPECT_NEAR(cells[4].toDouble(), estimatedLine / (kSize * 0.001), 0.0011);
    EXPECT_NEAR(cells[7].toDouble(), estimatedLine - line, 0.0011);
    // The amplitude error is in percent of the true 10: an estimate of 10.05 must show as 0.5.
    EXPECT_NEAR(cells[8].toDouble(), (estimatedAmplitude / 10.0 - 1) * 100, 0.011);
}

TEST_P(PanelRows, ShowTheWindowAndEachComponentsTruthAndEstimate)
{
    const PanelCase& c = GetParam();
    placeSlider(form().ScrollBar1, 100);
    placeSlider(form().SBFreq1, c.freqPosition);
    // Set last, so that the rows read below come from a state in which both sliders and the window
    // are in place.
    selectWindow(c.windowText);
    const int m = 100 - c.freqPosition;

    EXPECT_EQ(grid("MeasurementFigures")->rows().at(0).at(1), QLatin1String(c.shownName));
    const QList<QStringList> rows = grid("MeasurementTable")->rows();
    ASSERT_EQ(rows.size(), 4);
    for (int k = 0; k < 3; ++k) {
        const QStringList& cells = rows[k + 1];
        const std::string expected = c.rows[k];
        SCOPED_TRACE("component " + std::to_string(k) + ": " + cells.join(" | ").toStdString());
        if (expected == "estimate") {
            expectEstimatedRow(cells, stepOf(k, m), c);
        } else if (expected == "absent") {
            // With m = 0 the third sine is zero throughout, so the row has two cells and no
            // numbers at all.
            EXPECT_EQ(cells, QStringList({"sin 0i", "absent (m = 0)"}));
        } else {
            ASSERT_EQ(cells.size(), 5);
            // An overlapped component keeps its true line; only the estimate columns give way to a
            // single text.
            EXPECT_EQ(cells[2], QString::number(lineOf(stepOf(k, m)), 'f', 2));
            EXPECT_EQ(cells[4], QString::fromStdString(expected));
        }
    }
    for (const char* name : {"MeasurementFigures", "MeasurementTable"}) {
        // The rows change in length with the state, so each case checks again that no text is cut
        // off at the grid's edge or at a column.
        const QSize needed = grid(name)->contentSize();
        EXPECT_LE(needed.width(), grid(name)->width()) << name;
        EXPECT_LE(needed.height(), grid(name)->height()) << name;
        EXPECT_TRUE(grid(name)->cellsFitTheirColumns()) << name;
    }
}

INSTANTIATE_TEST_SUITE_P(
    States, PanelRows,
    ::testing::Values(
        PanelCase{"Cos2_m20", 80, "Cos2", "Cos2", {"estimate", "estimate", "estimate"}, 0.05, 0.01},
        PanelCase{"BlackmanHarris_m37",
                  63,
                  "Blackman-Harris",
                  "Blackman-Harris",
                  {"estimate", "estimate", "estimate"},
                  0.05,
                  0.01},
        PanelCase{"Rectangle_m30",
                  70,
                  "Rectangle",
                  "Rectangle",
                  {"estimate", "estimate", "estimate"},
                  0.1,
                  0.03},
        PanelCase{"None_m0",
                  100,
                  "None",
                  "None (no weighting)",
                  {"estimate", "estimate", "absent"},
                  0.1,
                  0.03},
        PanelCase{"Unknown_m50",
                  50,
                  "Kaiser",
                  "None (no weighting)",
                  {"overlaps sin 0.5i: no estimate", "estimate", "overlaps cos 0.5i: no estimate"},
                  0.1,
                  0.03},
        PanelCase{
            "Hamming_m7",
            93,
            "Hamming",
            "Hamming",
            {"estimate", "overlaps sin 0.07i: no estimate", "overlaps sin 0.075i: no estimate"},
            0.05,
            0.01},
        PanelCase{
            "Gauss_m8",
            92,
            "Gauss",
            "Gauss",
            {"estimate", "overlaps sin 0.08i: no estimate", "overlaps sin 0.075i: no estimate"},
            0.05,
            0.01}),
    [](const auto& row) { return std::string(row.param.label); });

// Figures as the closed forms give them: Hann's 1/2, 3/2 and exactly 2 lines
// at half amplitude; the unweighted Dirichlet kernel's 1, 1, 3.92 dB.
TEST_F(PanelTest, FiguresOfHannAndOfNoWeighting)
{
    selectWindow("Cos2");
    // Hann's mean weight is 1/2 and its mean square 3/8, so the noise bandwidth is (3/8) / (1/4) =
    // 1.5 lines. Half a line off centre its response falls to 0.849, which is 1.42 dB.
    EXPECT_EQ(grid("MeasurementFigures")->rows().at(1),
              QStringList({"Coherent gain", "0.500", "Noise bandwidth", "1.500 lines",
                           "Scalloping loss", "1.42 dB"}));
    EXPECT_EQ(grid("MeasurementFigures")->rows().at(2),
              QStringList({"Highest side lobe", "-31.5 dB", "3 dB width", "1.441 lines",
                           "6 dB width", "2.000 lines"}));
    selectWindow("None");
    // Without weighting, a tone midway between two lines shows 2 / pi = 0.637 of its amplitude, a
    // loss of 3.92 dB.
    EXPECT_EQ(grid("MeasurementFigures")->rows().at(1),
              QStringList({"Coherent gain", "1.000", "Noise bandwidth", "1.000 lines",
                           "Scalloping loss", "3.92 dB"}));
    EXPECT_EQ(grid("MeasurementFigures")->rows().at(2),
              QStringList({"Highest side lobe", "-13.3 dB", "3 dB width", "0.886 lines",
                           "6 dB width", "1.207 lines"}));
}

TEST_F(PanelTest, NamesTheSelectedWindowFromTheStart)
{
    // The window list starts at "None" while the engine weights with its
    // rectangle: both mean no weighting, and the panel follows the list.
    EXPECT_EQ(grid("MeasurementFigures")->rows().at(0).at(1),
              QStringLiteral("None (no weighting)"));
    EXPECT_EQ(grid("MeasurementFigures")->rows().at(1).at(1), QStringLiteral("1.000"));
}

TEST_F(PanelTest, LiesInTheFreeAreaCoveringNoControlAndTakingNoFocus)
{
    const QRect window(0, 0, 939, 456);
    const QRect title = form().Label3->geometry();
    for (const char* name : {"MeasurementFigures", "MeasurementTable"}) {
        TextGrid* g = grid(name);
        ASSERT_NE(g, nullptr) << name;
        EXPECT_TRUE(g->isVisible()) << name;
        EXPECT_TRUE(window.contains(g->geometry())) << name;
        // The frequency label ends at x = 310 and its slider at 303, so this keeps the grids to
        // the right of the whole control column.
        EXPECT_GT(g->x(), 315) << name;
        EXPECT_TRUE(g->geometry().bottom() < title.top() || g->geometry().top() > title.bottom())
            << name;
        for (QObject* child : form().children()) {
            auto* control = qobject_cast<QWidget*>(child);
            // The cast gives null for children that are not widgets, such as the engine, and the
            // grids themselves are no controls to be kept clear.
            if (control == nullptr || qobject_cast<TextGrid*>(control) != nullptr)
                continue;
            EXPECT_FALSE(g->geometry().intersects(control->geometry()))
                << name << " covers " << control->objectName().toStdString();
        }
        // A grid that took focus would add a stop to the tab order of the controls.
        EXPECT_EQ(g->focusPolicy(), Qt::NoFocus) << name;
    }
}

TEST_F(PanelTest, CycleAdvancesTheGeneratorByItsStepsOnly)
{
    placeSlider(form().ScrollBar1, 0);
    for (int k = 0; k < 3; ++k)
        form().CalcAndDisplay();
    // A panel that drew random numbers for itself would move the generator further than three
    // cycles do, and the noise sequence would change with it.
    EXPECT_EQ(cycles(), 3);
}

// The window painted with the panel and with it hidden: the charts, the title
// and the log box show the same pixels.
TEST_F(PanelTest, LeavesThePixelsOfTheStatedControls)
{
    placeSlider(form().SBFreq1, 63);
    // No cycle runs between the two pictures, so the noise is the same and any difference comes
    // from the panel.
    const QImage shown = form().grab().toImage();
    grid("MeasurementFigures")->hide();
    grid("MeasurementTable")->hide();
    const QImage hidden = form().grab().toImage();
    ASSERT_EQ(shown.size(), hidden.size());
    // Guards the comparisons below: were the grids blank, equal pixels under the controls would
    // prove nothing.
    ASSERT_NE(shown, hidden) << "the panel paints something";
    for (QWidget* control :
         {static_cast<QWidget*>(form().RChart1), static_cast<QWidget*>(form().RChart2),
          static_cast<QWidget*>(form().Label3), static_cast<QWidget*>(form().CBLogY)}) {
        const QRect r = control->geometry();
        EXPECT_EQ(shown.copy(r), hidden.copy(r)) << control->objectName().toStdString();
    }
}

} // namespace

namespace {

// Records the region of every paint the grid receives.
class PaintRecorder : public QObject
{
public:
    QRegion painted;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            painted += static_cast<QPaintEvent*>(event)->region();
        // Returning false passes the event on to the grid. Returning true would swallow the paint,
        // and the final picture would lack the new value.
        return false;
    }
};

// A cycle moves a few numbers; the grid repaints those cells, and what it
// shows afterwards is what a grid painted whole with the new rows shows.
TEST(TextGridRepaint, PaintsOnlyTheCellsThatChanged)
{
    const QList<QStringList> columns{{"Component", "999.999", "999.999", ""}};
    const QList<QStringList> before{{"cos", "1.000", "2.000", "x"}, {"sin", "3.000", "4.000", "y"}};
    QList<QStringList> after = before;
    after[1][2] = "4.500";

    QWidget window;
    window.resize(400, 120);
    TextGrid grid(columns, &window);
    grid.setGeometry(0, 0, 400, 60);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    grid.setRows(before);
    // The repaint for the first rows has to be over before the recorder is installed, or it would
    // be recorded as well and cover the entire grid.
    QApplication::processEvents();

    PaintRecorder recorder;
    grid.installEventFilter(&recorder);
    grid.setRows(after);
    // Repaints requested by the grid may wait in the event queue; this delivers them while the
    // recorder is still listening.
    QApplication::processEvents();
    grid.removeEventFilter(&recorder);

    // The content is two rows high, so half of it is one row.
    const int rowHeight = grid.contentSize().height() / 2;
    EXPECT_FALSE(recorder.painted.isEmpty());
    EXPECT_FALSE(recorder.painted.intersects(QRect(0, 0, 400, rowHeight))) << "first row unchanged";
    // The point lies 2 pixels in and halfway down the second row, inside the unchanged cell "sin".
    // Repainting the full row instead of the changed cell would fail here.
    EXPECT_FALSE(recorder.painted.contains(QPoint(2, rowHeight + rowHeight / 2)))
        << "first cell of the changed row";

    QWidget freshWindow;
    freshWindow.resize(400, 120);
    TextGrid fresh(columns, &freshWindow);
    fresh.setGeometry(0, 0, 400, 60);
    fresh.setRows(after);
    // Comparing with a grid that never held the old rows catches remains of the previous text that
    // a repaint too small would leave behind.
    EXPECT_EQ(grid.grab().toImage(), fresh.grab().toImage());
}

} // namespace

namespace {

// The estimator chosen in the panel's context menu, as a user reaches it:
// a right click on the table, a click on the entry.
class PanelEstimator : public PanelTest
{
protected:
    QMenu* openMenu(const char* gridName)
    {
        TextGrid* target = grid(gridName);
        QWidget* area = target->parentWidget();
        const QPoint at = target->geometry().center();
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, area->mapToGlobal(at));
        // The event goes to the grid's parent, with the position in the parent's coordinates.
        // sendEvent returns after delivery, so the event can live on the stack and the menu is
        // already open on the next line.
        QApplication::sendEvent(area, &event);
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (menu) {
            // The menu has to be on screen before a click can be aimed at one of its entries.
            EXPECT_TRUE(QTest::qWaitForWindowExposed(menu));
        }
        return menu;
    }

    void choose(const char* name)
    {
        QMenu* menu = openMenu("MeasurementTable");
        ASSERT_NE(menu, nullptr);
        QAction* entry = nullptr;
        for (QAction* action : menu->actions())
            if (action->text() == QLatin1String(name))
                entry = action;
        ASSERT_NE(entry, nullptr) << name;
        // actionGeometry is in the menu's own coordinates, which is what mouseClick expects for
        // that widget.
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(entry).center());
        // The click must also close the menu, or the next openMenu could pick up this one again.
        EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    }
};

TEST_F(PanelEstimator, EachEstimatorShowsItsNameAndItsOwnEstimatesAndRatioRestoresThePanel)
{
    placeSlider(form().ScrollBar1, 80);
    placeSlider(form().SBFreq1, 63);
    selectWindow("Hamming");
    const QList<QStringList> figures = grid("MeasurementFigures")->rows();
    const QList<QStringList> table = grid("MeasurementTable")->rows();
    // Under the default estimator the first row names only the window; the two estimator cells
    // appear once another one is chosen.
    EXPECT_EQ(figures.at(0).size(), 2);
    for (const char* name :
         {"dtft-peak", "quinn2", "candan", "jacobsen", "parabolic", "lobe-fit"}) {
        SCOPED_TRACE(name);
        choose(name);
        EXPECT_EQ(cycles(), 0) << "choosing an estimator runs no cycle";
        const QList<QStringList> rows = grid("MeasurementTable")->rows();
        EXPECT_EQ(grid("MeasurementFigures")->rows().at(0),
                  QStringList({"Window", "Hamming", "Estimator", name}));
        ASSERT_EQ(rows.size(), 4);
        EXPECT_NE(rows, table) << "another estimator, other estimates";
        for (int k = 1; k < 4; ++k) {
            ASSERT_EQ(rows[k].size(), 9) << rows[k].join(" | ").toStdString();
            // The first four cells hold the component and its true frequency, line and amplitude,
            // none of which depends on how the estimate is made.
            EXPECT_EQ(rows[k].mid(0, 4), table[k].mid(0, 4)) << "the truth stays";
            // Within the largest bias of an estimator uncorrected for Hamming.
            EXPECT_NEAR(rows[k][5].toDouble(), rows[k][2].toDouble(), 0.3);
        }
    }
    choose("ratio");
    EXPECT_EQ(grid("MeasurementFigures")->rows(), figures);
    // The rows can match the first reading to the last digit because no cycle has replaced the
    // noisy signal in the meantime.
    EXPECT_EQ(grid("MeasurementTable")->rows(), table);
}

TEST_F(PanelEstimator, TheFiguresOpenTheSameMenuAndTheChoiceHoldsAcrossCycles)
{
    QMenu* menu = openMenu("MeasurementFigures");
    ASSERT_NE(menu, nullptr);
    // Closed without a choice, so that choose() below opens and finds a menu of its own.
    menu->close();
    choose("lobe-fit");
    // Moving the slider recomputes the rows, and the chosen name has to survive that.
    placeSlider(form().SBFreq1, 40);
    EXPECT_EQ(grid("MeasurementFigures")->rows().at(0).at(3), QStringLiteral("lobe-fit"));
    choose("jacobsen");
    selectWindow("Triangle");
    // With Hamming the same estimator shows its bare name; the addition appears here with the
    // Triangle window.
    EXPECT_EQ(grid("MeasurementFigures")->rows().at(0).at(3),
              QStringLiteral("jacobsen (uncorrected)"));
}

TEST_F(PanelEstimator, AComponentAtTheLobesEdgeIsNotMeasurableInWords)
{
    // m = 1: the variable sine sits at line 3.26, and Blackman-Harris's lobe
    // of four lines either side reaches DC.
    placeSlider(form().ScrollBar1, 100);
    placeSlider(form().SBFreq1, 99);
    selectWindow("Blackman-Harris");
    choose("lobe-fit");
    const QList<QStringList> rows = grid("MeasurementTable")->rows();
    ASSERT_EQ(rows.size(), 4);
    // The lobe would run from line -0.74 to 7.26, past DC, so the last cell says in words why
    // there is no estimate.
    EXPECT_EQ(rows[3].last(),
              QStringLiteral("not measurable: the lines it reads reach DC or Nyquist"));
    for (const QStringList& row : rows)
        for (const QString& cell : row)
            EXPECT_FALSE(cell.contains(QStringLiteral("nan"), Qt::CaseInsensitive));
}

} // namespace
