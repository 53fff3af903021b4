// The comparison's "Accuracy" page on the real main window: a run's table
// against the study run directly (bit for bit, and that the main window is
// left alone), the fields' refusals, cancelling and closing mid-run, the
// sweep chart, and taking the table away by Ctrl+C and as CSV.
#include "accuracy/accuracymodel.h"
#include "accuracy/accuracypage.h"
#include "accuracy/recordcsv.h"
#include "benchcore/randomstate.h"
#include "comparison/comparisonview.h"
#include "frmfft/exportactions.h"
#include "rchart/rchart.h"
#include "studies/accuracystudy.h"
#include "studies/records.h"
#include "tests/comparison/comparefixture.h"
#include "tests/support/namedcase.h"
#include "tests/support/threadcount.h"
#include "widgetkit/rangefield.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>

#include <algorithm>
#include <bit>
#include <cmath>
#include <functional>
#include <memory>
#include <vector>

namespace {

using testsupport::PrintTo;

// Generous: a study stops within a draw, but the machine may be busy.
constexpr int kRunMs = 60000;

// Answers every save dialog with one path and keeps the errors shown.
struct DialogLog
{
    QString answer;
    QStringList suggestions;
    QStringList errors;
};

// The log is shared because the dialogs object is handed over to the export actions, while the
// test still has to read what was suggested and what went wrong.
class ScriptedDialogs : public ExportDialogs
{
public:
    explicit ScriptedDialogs(std::shared_ptr<DialogLog> log) : m_log(std::move(log)) {}
    QString saveFileName(QWidget*, const QString&, const QString& suggestion,
                         const QString&) override
    {
        m_log->suggestions << suggestion;
        return m_log->answer;
    }
    void showError(QWidget*, const QString&, const QString& text) override
    {
        m_log->errors << text;
    }

private:
    std::shared_ptr<DialogLog> m_log;
};

class AccuracyPageTest : public CompareFixture
{
protected:
    // Opens the comparison on its Accuracy tab.
    AccuracyPage& page()
    {
        // Only the first call opens the comparison and selects the tab; later calls return the
        // same page. Tests can therefore call this freely, and a run in progress is not disturbed
        // by it.
        if (!comparisonView()) {
            openComparison();
            ComparisonView& view = *comparisonView();
            view.tabs()->setCurrentWidget(view.accuracyPage());
            // An EXPECT, since a function returning a reference cannot use a fatal assertion.
            EXPECT_TRUE(QTest::qWaitForWindowExposed(&view));
        }
        return *comparisonView()->accuracyPage();
    }

    // Keeps only the bench windows listed, by their box's text.
    void chooseWindows(const QStringList& names)
    {
        // Boxes not listed are cleared, so a call replaces the earlier choice. A name that matches
        // no box is passed over without an error, which is why the tests check how many windows or
        // rows they got.
        for (QCheckBox* box : page().windowBoxes())
            box->setChecked(names.contains(box->text()));
    }

    // Sets windows, draws and seed only. Noise and harmonic come from the main window's sliders,
    // and the mode and the estimators stay as the page has them, so a test that needs others sets
    // them itself.
    void setUpRun(int draws, std::uint64_t seed)
    {
        chooseWindows({QStringLiteral("Hamming"), QStringLiteral("Blackman-Harris")});
        page().drawsField()->setText(QString::number(draws));
        page().seedField()->setText(QString::number(seed));
    }

    // The page must count as running as soon as the click returns; otherwise the wait would end at
    // once and pass for a finished run. qWaitFor keeps handling events, so the page can take in
    // its results meanwhile. False means the time ran out.
    bool runToEnd()
    {
        QTest::mouseClick(page().startButton(), Qt::LeftButton);
        EXPECT_TRUE(page().running());
        return QTest::qWaitFor([&] { return !page().running(); }, kRunMs);
    }
};

struct RunCase
{
    const char* name;
    int noise;
    int harmonic;
    // Table rows for the two windows: at m = 50 the variable sine sits on
    // the cosine, leaving only the fixed sine.
    int rows;
};

class AccuracyRun : public AccuracyPageTest, public testing::WithParamInterface<RunCase>
{
};

// Every number of the table is the directly run study's, bit for bit, and
// at noise 0 the efficiencies say why they have no value. Starting runs no
// cycle, draws nothing from the main window's generator and redraws neither
// chart.
TEST_P(AccuracyRun, TableIsTheStudyRunDirectly)
{
    const RunCase c = GetParam();
    placeSlider(form().ScrollBar1, sliderMeaning(c.noise));
    placeSlider(form().SBFreq1, sliderMeaning(c.harmonic));
    // Makes sure the slider positions really gave the wanted settings, as the direct study below
    // is set up from the case's numbers and not from the form.
    ASSERT_EQ(form().settings().noise, c.noise);
    ASSERT_EQ(form().settings().harmonic, c.harmonic);
    setUpRun(20, 12345);
    // The generator's state and both charts' items are taken just before the run, after the
    // sliders have had their effect on them.
    const std::uint32_t generator = RandomState;
    const auto signal = itemsOf(*form().RChart1);
    const auto spectrum = itemsOf(*form().RChart2);
    ASSERT_TRUE(runToEnd());

    EXPECT_EQ(RandomState, generator);
    EXPECT_EQ(cycles(), 0);
    EXPECT_TRUE(sameItems(itemsOf(*form().RChart1), signal));
    EXPECT_TRUE(sameItems(itemsOf(*form().RChart2), spectrum));

    StudySettings settings;
    settings.noise = c.noise;
    settings.harmonic = c.harmonic;
    // Taken from the page so that both studies go through the same windows in the same order,
    // which the row by row comparison depends on. The count is checked because a misspelt box name
    // would just leave a window out.
    settings.windows = page().windows();
    ASSERT_EQ(settings.windows.size(), 2u);
    settings.draws = 20;
    settings.seed = 12345;
    AccuracyStudy direct(settings);
    const StudyResult& expected = direct.run();

    const AccuracyModel& model = *page().model();
    // Counts on across windows and components: the table must list all components of the first
    // window, then those of the second.
    int row = 0;
    for (const WindowAccuracy& window : expected.windows) {
        for (const ComponentAccuracy& component : window.components) {
            SCOPED_TRACE(window.name + " " + std::to_string(component.index));
            ASSERT_LT(row, model.rowCount());
            // The user role carries the number itself, while the display role carries formatted
            // text that could not be compared bit for bit.
            const auto number = [&](int column) {
                return model.index(row, column).data(Qt::UserRole);
            };
            EXPECT_EQ(model.index(row, 0).data().toString().toStdString(), window.name);
            // In the order of table columns 3 to 10: first the line's four numbers, then the
            // amplitude's. The bound is a variance, so its root is taken to stand beside the RMSE.
            const double summary[] = {
                component.line.bias,           component.line.rmse,
                component.line.rmseError,      std::sqrt(component.line.bound),
                component.amplitude.bias,      component.amplitude.rmse,
                component.amplitude.rmseError, std::sqrt(component.amplitude.bound)};
            EXPECT_EQ(model.index(row, 1).data().toString(), QStringLiteral("ratio"));
            // k = 0 reads column 3 and k = 7 column 10. Comparing the bits also tells 0.0 from
            // -0.0 and lets a NaN equal the same NaN, which == would not.
            for (int k = 0; k < 8; ++k)
                EXPECT_EQ(std::bit_cast<std::uint64_t>(number(3 + k).toDouble()),
                          std::bit_cast<std::uint64_t>(summary[k]))
                    << "column " << 3 + k;
            const ErrorSummary* efficiencies[] = {&component.line, &component.amplitude};
            // Columns 11 and 12 hold the efficiencies of line and amplitude. One without a value
            // must give an invalid variant, not a zero that could be taken for a result.
            for (int k = 0; k < 2; ++k) {
                const ErrorSummary& e = *efficiencies[k];
                if (e.efficiency) {
                    EXPECT_EQ(number(11 + k).toDouble(), *e.efficiency);
                } else {
                    EXPECT_FALSE(number(11 + k).isValid());
                }
                if (c.noise == 0) {
                    EXPECT_EQ(model.index(row, 11 + k).data().toString(), AccuracyModel::kNoNoise);
                }
            }
            ++row;
        }
    }
    // The loop only shows that each expected row is there; this shows that the table has no
    // further ones.
    EXPECT_EQ(row, model.rowCount());
    EXPECT_EQ(row, c.rows);
}

// Two windows with one component each make 2 rows. At harmonic 30 there are three components,
// which makes 6.
INSTANTIATE_TEST_SUITE_P(Table, AccuracyRun,
                         testing::Values(RunCase{"Noise40Harmonic50", 40, 50, 2},
                                         RunCase{"NoNoise", 0, 30, 6}),
                         testsupport::CaseName());

struct BadInput
{
    const char* name;
    // A function rather than a pointer, because the cases are built before any page exists. It may
    // also prepare other fields the bad value depends on.
    std::function<QLineEdit*(AccuracyPage&)> field;
    const char* text;
    // Selects the mode before typing. The step and range cases are tried in sweep mode, the others
    // in a single study.
    bool sweep;
    // What the note must say: the accepted range, or the parser's message.
    const char* says;
};

class AccuracyFields : public AccuracyPageTest, public testing::WithParamInterface<BadInput>
{
};

TEST_P(AccuracyFields, BadInputIsRefusedAtTheField)
{
    const BadInput bad = GetParam();
    AccuracyPage& p = page();
    p.sweepButton()->setChecked(bad.sweep);
    p.singleButton()->setChecked(!bad.sweep);
    // Start has to be enabled beforehand, or its being disabled later would prove nothing about
    // the typed text.
    ASSERT_TRUE(p.startButton()->isEnabled());
    QLineEdit* field = bad.field(p);
    // Selecting the old text makes the typed keys replace it instead of adding to it.
    field->selectAll();
    QTest::keyClicks(field, QString::fromLatin1(bad.text));
    // The field must take the bad text as typed. This shows that the page refuses the value, not
    // that the field swallowed some of the keys.
    ASSERT_EQ(field->text(), QString::fromLatin1(bad.text));
    EXPECT_FALSE(p.startButton()->isEnabled());
    EXPECT_TRUE(p.note()->text().contains(QString::fromLatin1(bad.says)))
        << p.note()->text().toStdString();
    QTest::mouseClick(p.startButton(), Qt::LeftButton);
    // The click cannot reach a disabled button's action, so start() is also called directly. It
    // has to refuse by itself and leave the note as it was.
    p.start();
    EXPECT_FALSE(p.running());
    EXPECT_TRUE(p.results().empty());
    EXPECT_TRUE(p.note()->text().contains(QString::fromLatin1(bad.says)));
}

INSTANTIATE_TEST_SUITE_P(
    Table, AccuracyFields,
    testing::Values(
        BadInput{"DrawsTooFew", [](AccuracyPage& p) -> QLineEdit* { return p.drawsField(); }, "5",
                 false, "10 .. 100000"},
        BadInput{"DrawsTooMany", [](AccuracyPage& p) -> QLineEdit* { return p.drawsField(); },
                 "200000", false, "10 .. 100000"},
        BadInput{"SeedNotANumber", [](AccuracyPage& p) -> QLineEdit* { return p.seedField(); },
                 "-1", false, "0 .. 9007199254740991"},
        BadInput{"StepZero", [](AccuracyPage& p) -> QLineEdit* { return p.stepField(); }, "0", true,
                 "1 .. 100"},
        BadInput{"FromAboveTo",
                 [](AccuracyPage& p) -> QLineEdit* {
                     // TO is lowered to 5 first, so the 20 typed into FROM is a fine number by
                     // itself and breaks only the order of the two.
                     p.toField()->setText(QStringLiteral("5"));
                     return p.fromField();
                 },
                 "20", true, "0 <= FROM <= TO"},
        BadInput{"UnknownWindow", [](AccuracyPage& p) -> QLineEdit* { return p.moreWindows(); },
                 "Hamming,bogus", false, "bogus"}),
    testsupport::CaseName());

// The page starts as the brief's defaults have it.
TEST_F(AccuracyPageTest, StartsWithTheBenchWindowsAndDefaults)
{
    AccuracyPage& p = page();
    ASSERT_EQ(p.windowBoxes().size(), 8u);
    const auto bench = fourier::benchWindowSpecs();
    // Compares the order as well as the members, since the order of the windows is also that of
    // the rows and curves.
    EXPECT_EQ(p.windows(), std::vector<fourier::WindowSpec>(bench.begin(), bench.end()));
    EXPECT_EQ(p.drawsField()->value(), std::optional<std::uint64_t>(1000));
    EXPECT_EQ(p.seedField()->value(), std::optional<std::uint64_t>(0));
    EXPECT_TRUE(p.singleButton()->isChecked());
    EXPECT_TRUE(p.startButton()->isEnabled());
    EXPECT_FALSE(p.cancelButton()->isEnabled());
    // Windows given as text come after the eight of the boxes, so they are entries 8 and 9. The
    // spaces around the names must not matter.
    p.moreWindows()->setText(QStringLiteral(" kaiser:8.6 , hft95"));
    const std::vector<fourier::WindowSpec> chosen = p.windows();
    ASSERT_EQ(chosen.size(), 10u);
    EXPECT_EQ(fourier::windowSpecText(chosen[8]), "kaiser:8.6");
    EXPECT_EQ(fourier::windowSpecText(chosen[9]), "hft95");
}

TEST_F(AccuracyPageTest, CancelStopsTheRunPromptly)
{
    // The largest number of draws keeps the run going long enough to be cancelled in the middle.
    setUpRun(study::kMaxDraws, 1);
    QTest::mouseClick(page().startButton(), Qt::LeftButton);
    ASSERT_TRUE(page().running());
    EXPECT_TRUE(page().cancelButton()->isEnabled());
    // Waiting for some progress makes sure the cancel meets a study at work and not one still
    // starting.
    ASSERT_TRUE(QTest::qWaitFor([&] { return page().progressBar()->value() > 0; }, kRunMs));
    EXPECT_TRUE(page().progressBar()->format().contains(QStringLiteral("left")))
        << page().progressBar()->format().toStdString();
    QElapsedTimer clock;
    clock.start();
    QTest::mouseClick(page().cancelButton(), Qt::LeftButton);
    // The wait itself allows the full minute, so a slow stop shows up as a failed time check below
    // and not as a mere timeout.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !page().running(); }, kRunMs));
    // A draw takes milliseconds; the rest is a busy machine's scheduling.
    EXPECT_LT(clock.elapsed(), 5000);
    EXPECT_TRUE(page().startButton()->isEnabled());
    EXPECT_FALSE(page().cancelButton()->isEnabled());
    EXPECT_TRUE(page().note()->text().startsWith(QStringLiteral("Cancelled")));
    // A cancelled run still leaves its result, marked as cancelled and with the number of draws it
    // really used.
    ASSERT_EQ(page().results().size(), 1u);
    EXPECT_TRUE(page().results().front().cancelled);
    EXPECT_LT(page().results().front().drawsUsed, study::kMaxDraws);
}

struct CloseCase
{
    const char* name;
    bool sweep;
};

class AccuracyClose : public AccuracyPageTest, public testing::WithParamInterface<CloseCase>
{
};

// Closing the comparison mid-run stops the run and joins every thread of it
// before close() returns; switching tabs does not stop it.
TEST_P(AccuracyClose, ClosingTheViewLeavesNoThread)
{
    AccuracyPage& p = page();
    setUpRun(study::kMaxDraws, 1);
    p.sweepButton()->setChecked(GetParam().sweep);
    // Counted after the page is open and before the start, so threads belonging to the window
    // itself are not taken for the run's.
    const int before = testsupport::threadsRunning();
    QTest::mouseClick(p.startButton(), Qt::LeftButton);
    ASSERT_TRUE(p.running());
    ASSERT_TRUE(QTest::qWaitFor([&] { return p.progressBar()->value() > 0; }, kRunMs));
    // Shows that the run does add threads, without which the check after closing would pass for
    // nothing.
    EXPECT_GT(testsupport::threadsRunning(), before);
    ComparisonView& view = *comparisonView();
    view.tabs()->setCurrentIndex(0);
    EXPECT_TRUE(p.running());
    view.close();
    // No events are handled between close() and these checks, so stopping and joining must be done
    // inside close() and not by a later signal.
    EXPECT_FALSE(p.running());
    // Not an equality, because a thread counted at the start may have ended by itself in the
    // meantime.
    EXPECT_LE(testsupport::threadsRunning(), before);
    EXPECT_TRUE(p.startButton()->isEnabled());
}

INSTANTIATE_TEST_SUITE_P(Table, AccuracyClose,
                         testing::Values(CloseCase{"Study", false}, CloseCase{"Sweep", true}),
                         testsupport::CaseName());

// Curves as the chart holds them: each starts with a MoveTo.
std::vector<std::vector<ChartItem>> curvesOf(const TRChart& chart)
{
    std::vector<std::vector<ChartItem>> curves;
    for (const ChartItem& item : chart.Items()) {
        // The second condition gives items that come before any MoveTo a curve of their own. An
        // empty chart gives no curves.
        if (item.kind == ChartItem::MoveTo || curves.empty())
            curves.emplace_back();
        curves.back().push_back(item);
    }
    return curves;
}

TEST_F(AccuracyPageTest, SweepDrawsAPointPerLevelForEveryWindowAndTheBound)
{
    AccuracyPage& p = page();
    setUpRun(20, 3);
    p.sweepButton()->setChecked(true);
    // From 10 in steps of 10 the levels are 10, 20 and 30. The next, 40, would pass TO, and 35
    // itself is not added as a level.
    p.fromField()->setText(QStringLiteral("10"));
    p.toField()->setText(QStringLiteral("35"));
    p.stepField()->setText(QStringLiteral("10"));
    ASSERT_TRUE(runToEnd());
    ASSERT_EQ(p.results().size(), 3u);
    const std::vector<int> levels{10, 20, 30};
    for (std::size_t l = 0; l < levels.size(); ++l)
        EXPECT_EQ(p.results()[l].noise, levels[l]);

    TRChart& chart = *p.sweepChart();
    EXPECT_TRUE(chart.Scale1Y().Logarithmic());
    const auto curves = curvesOf(chart);
    // Two windows and the bound, in the same order as the legend.
    ASSERT_EQ(curves.size(), 3u);
    // The box's data is the component's index, not its place in the list, so the component is
    // searched for by index below.
    const int component = p.componentBox()->currentData().toInt();
    for (std::size_t w = 0; w < 2; ++w) {
        ASSERT_EQ(curves[w].size(), 3u);
        for (std::size_t l = 0; l < 3; ++l) {
            EXPECT_EQ(curves[w][l].x, levels[l]);
            const auto& components = p.results()[l].windows[w].components;
            const auto it = std::find_if(components.begin(), components.end(),
                                         [&](const auto& c) { return c.index == component; });
            ASSERT_NE(it, components.end());
            EXPECT_EQ(curves[w][l].y, it->line.rmse);
        }
    }
    ASSERT_EQ(curves[2].size(), 3u);
    // The colour is read from the second item of a curve, because the MoveTo at its start draws
    // nothing.
    EXPECT_NE(curves[2][1].color, curves[0][1].color);
    EXPECT_NE(curves[2][1].color, curves[1][1].color);
    const auto& legend = chart.Legend();
    ASSERT_EQ(legend.size(), 3u);
    EXPECT_EQ(legend[0].name, QStringLiteral("Hamming"));
    EXPECT_EQ(legend[1].name, QStringLiteral("Blackman-Harris"));
    EXPECT_TRUE(legend[2].name.contains(QStringLiteral("CRB")));

    // Another component redraws the same levels from its own numbers.
    ASSERT_GE(p.componentBox()->count(), 2);
    // Choosing a component redraws from the results already held, so the new curves can be read
    // right after the call without another run.
    p.componentBox()->setCurrentIndex(1);
    const auto other = curvesOf(chart);
    ASSERT_EQ(other.size(), 3u);
    EXPECT_NE(other[0][0].y, curves[0][0].y);
}

// Estimators are a second dimension: rows window x estimator x component,
// each the directly run study's number to the bit; the sweep chart draws a
// curve per (window, estimator) pair beside the bound.
TEST_F(AccuracyPageTest, EstimatorsAreRowsAndCurvesBesideTheWindows)
{
    AccuracyPage& p = page();
    ASSERT_EQ(p.estimatorBoxes().size(), kEstimatorKinds.size());
    EXPECT_TRUE(p.estimatorBoxes()[0]->isChecked());
    for (std::size_t e = 1; e < p.estimatorBoxes().size(); ++e)
        EXPECT_FALSE(p.estimatorBoxes()[e]->isChecked());
    // 30 is also the last level of the sweep below. The table is compared with a direct study at
    // that level.
    placeSlider(form().ScrollBar1, sliderMeaning(30));
    placeSlider(form().SBFreq1, sliderMeaning(37));
    setUpRun(20, 9);
    // Clicks near the left edge, on the box itself. The default is the widget's centre, which can
    // lie beyond the box and its text when the widget is wide, and Qt ignores such a click.
    QTest::mouseClick(p.estimatorBoxes()[6], Qt::LeftButton, {}, QPoint(5, 5));
    ASSERT_TRUE(p.estimatorBoxes()[6]->isChecked());
    p.sweepButton()->setChecked(true);
    p.fromField()->setText(QStringLiteral("20"));
    p.toField()->setText(QStringLiteral("30"));
    p.stepField()->setText(QStringLiteral("10"));
    ASSERT_TRUE(runToEnd());
    ASSERT_EQ(p.results().size(), 2u);

    StudySettings settings;
    settings.noise = 30;
    settings.harmonic = 37;
    settings.windows = p.windows();
    // The ratio estimator is checked from the start and the click added the other, so the direct
    // study needs both, in the order of the boxes.
    settings.estimators = {EstimatorKind::ratio, EstimatorKind::lobeFit};
    settings.draws = 20;
    // The seed typed on the page. The numbers agree to the bit only if the sweep runs this level
    // with the seed unchanged.
    settings.seed = 9;
    AccuracyStudy direct(settings);
    const StudyResult& expected = direct.run();
    const AccuracyModel& model = *p.model();
    const char* names[] = {"ratio", "lobe-fit"};
    int row = 0;
    for (std::size_t r = 0; r < expected.windows.size(); ++r)
        for (const ComponentAccuracy& component : expected.windows[r].components) {
            ASSERT_LT(row, model.rowCount());
            EXPECT_EQ(model.index(row, 0).data().toString().toStdString(),
                      expected.windows[r].name);
            // The study gives one entry for each pair, with the estimator changing fastest:
            // entries 0 and 1 are Hamming with ratio and lobe-fit, 2 and 3 are Blackman-Harris
            // with the same two.
            EXPECT_EQ(model.index(row, 1).data().toString(), QLatin1String(names[r % 2]));
            EXPECT_EQ(model.index(row, 4).data(Qt::UserRole).toDouble(), component.line.rmse);
            ++row;
        }
    EXPECT_EQ(row, model.rowCount());
    EXPECT_EQ(model.headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(),
              QStringLiteral("Estimator"));

    const auto& legend = p.sweepChart()->Legend();
    // Two windows times two estimators, and the bound last. A curve of the ratio estimator bears
    // the window's name alone; the other adds the estimator's.
    ASSERT_EQ(legend.size(), 5u);
    EXPECT_EQ(legend[0].name, QStringLiteral("Hamming"));
    EXPECT_EQ(legend[1].name, QStringLiteral("Hamming / lobe-fit"));
    EXPECT_EQ(legend[3].name, QStringLiteral("Blackman-Harris / lobe-fit"));
    EXPECT_TRUE(legend[4].name.contains(QStringLiteral("CRB")));
    EXPECT_EQ(curvesOf(*p.sweepChart()).size(), 5u);
}

TEST_F(AccuracyPageTest, NoEstimatorChosenIsRefused)
{
    AccuracyPage& p = page();
    setUpRun(20, 1);
    for (QCheckBox* box : p.estimatorBoxes())
        box->setChecked(false);
    // The note has to change as the last box is cleared, without a try at starting.
    EXPECT_EQ(p.note()->text(), QStringLiteral("Choose at least one estimator."));
    EXPECT_FALSE(p.startButton()->isEnabled());
    // One estimator is enough, and it need not be the one checked by default.
    p.estimatorBoxes()[2]->setChecked(true);
    EXPECT_TRUE(p.startButton()->isEnabled());
}

TEST_F(AccuracyPageTest, CtrlCCopiesTheTableAndExportWritesTheRecords)
{
    AccuracyPage& p = page();
    setUpRun(20, 77);
    ASSERT_TRUE(runToEnd());
    // Cleared first, so that any text found afterwards can only come from the key press.
    QApplication::clipboard()->clear();
    p.table()->setFocus();
    QTest::keyClick(p.table(), Qt::Key_C, Qt::ControlModifier);
    const QStringList lines =
        QApplication::clipboard()->text().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // One line for the headings and one for each row; tabs separate the columns, hence one fewer
    // than there are columns.
    ASSERT_EQ(lines.size(), p.model()->rowCount() + 1);
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("Window\tEstimator\tComponent\t")));
    EXPECT_EQ(lines[0].count(QLatin1Char('\t')), p.model()->columnCount() - 1);
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("Hamming\tratio\t")));

    QTemporaryDir folder;
    auto log = std::make_shared<DialogLog>();
    log->answer = folder.filePath(QStringLiteral("study.csv"));
    // The dialogs have to be replaced before the click, or a real save dialog would open and hold
    // up the test.
    form().exportActions().setDialogs(std::make_unique<ScriptedDialogs>(log));
    QTest::mouseClick(p.exportButton(), Qt::LeftButton);
    EXPECT_TRUE(log->errors.isEmpty()) << log->errors.join(QLatin1Char(' ')).toStdString();
    ASSERT_EQ(log->suggestions.size(), 1);
    QFile file(log->answer);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const std::string written = file.readAll().toStdString();
    // The expected text is built from the page's own result and the seed 77, so the file must hold
    // the same records, character for character.
    const auto rows = records::studyRecords(p.results().front(), 77);
    EXPECT_EQ(written, recordcsv::csv(rows));
    std::string header;
    for (const records::Field& field : rows.front())
        header += (header.empty() ? "" : ",") + field.name;
    EXPECT_EQ(written.substr(0, written.find('\n')), header);
    // Counting line ends rather than lines shows that the last record is ended by one too.
    EXPECT_EQ(std::count(written.begin(), written.end(), '\n'), p.model()->rowCount() + 1);
    EXPECT_NE(written.find(",77,"), std::string::npos);
}

} // namespace

namespace {

struct SeedCase
{
    const char* name;
    // What the seed field says when the results are exported.
    const char* fieldAfterRun;
};

class AccuracyExportSeed : public AccuracyPageTest, public testing::WithParamInterface<SeedCase>
{
};

// The file records the seed the run used, not what the field says later.
TEST_P(AccuracyExportSeed, TheFileHasTheRunsSeed)
{
    AccuracyPage& p = page();
    setUpRun(20, 77);
    ASSERT_TRUE(runToEnd());
    // Changed after the run and before the export. With the field empty or not a number there is
    // no seed to read from it, and the export must still succeed.
    p.seedField()->setText(QString::fromLatin1(GetParam().fieldAfterRun));

    QTemporaryDir folder;
    auto log = std::make_shared<DialogLog>();
    log->answer = folder.filePath(QStringLiteral("study.csv"));
    form().exportActions().setDialogs(std::make_unique<ScriptedDialogs>(log));
    QTest::mouseClick(p.exportButton(), Qt::LeftButton);
    EXPECT_TRUE(log->errors.isEmpty()) << log->errors.join(QLatin1Char(' ')).toStdString();
    QFile file(log->answer);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QStringList lines =
        QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), p.model()->rowCount() + 1);
    // The column is found by its heading, so the test does not depend on its place. A missing
    // heading gives -1 and stops the test here.
    const int seed = int(lines[0].split(QLatin1Char(',')).indexOf(QStringLiteral("seed")));
    ASSERT_GE(seed, 0);
    // Starts at 1 to pass over the headings; every record has to carry the seed.
    for (int r = 1; r < lines.size(); ++r)
        EXPECT_EQ(lines[r].split(QLatin1Char(','))[seed], QStringLiteral("77")) << r;
}

INSTANTIATE_TEST_SUITE_P(Fields, AccuracyExportSeed,
                         testing::Values(SeedCase{"AnotherSeed", "5"}, SeedCase{"Cleared", ""},
                                         SeedCase{"NotANumber", "abc"}),
                         testsupport::CaseName());

// A chart segment: a MoveTo and the LineTo after it.
struct Segment
{
    ChartItem from;
    ChartItem to;
};

// Pairs each LineTo with the item before it, which is why the loop starts at 1. A curve of three
// points, a MoveTo and two LineTo, gives two segments that share the middle point.
std::vector<Segment> segmentsOf(const TRChart& chart)
{
    std::vector<Segment> segments;
    const auto items = chart.Items();
    for (std::size_t k = 1; k < items.size(); ++k) {
        if (items[k].kind == ChartItem::LineTo)
            segments.push_back({items[k - 1], items[k]});
    }
    return segments;
}

// Looks a component up by its index, which is not its position in the list. The reference points
// into the window's result, so that has to outlive it.
const ComponentAccuracy& componentIn(const WindowAccuracy& window, int index)
{
    const auto it = std::find_if(window.components.begin(), window.components.end(),
                                 [&](const auto& c) { return c.index == index; });
    EXPECT_NE(it, window.components.end());
    return *it;
}

// The SNR of a component of amplitude A at noise level n: the noise term
// 0.6 (R - n/2) with R uniform on 0 .. n-1 has variance 0.36 (n^2 - 1) / 12.
double snrDb(double amplitude, int n)
{
    // n has to be at least 2: at 1 the variance is 0, and at 0 the formula turns negative. For
    // amplitude 10, level 10 has variance 2.97 and gives 12.3 dB; level 20 has 11.97 and gives 6.2
    // dB. The first n is made a double so that the square is not an int product.
    const double variance = 0.36 * (double(n) * n - 1) / 12;
    return 10 * std::log10(amplitude * amplitude / (2 * variance));
}

struct AxisCase
{
    const char* name;
    // The axis box's item: 0 the noise level, 1 the SNR in dB.
    int axis;
};

class AccuracySweepAxis : public AccuracyPageTest, public testing::WithParamInterface<AxisCase>
{
};

// A sweep from noise level 0: the noisy levels are the curve's points, at
// their noise level or SNR; the noise-free level joins no curve and shows
// its bias as a dashed horizontal line in the window's colour.
TEST_P(AccuracySweepAxis, TheNoiseFreeBiasStandsApart)
{
    AccuracyPage& p = page();
    setUpRun(20, 3);
    p.sweepButton()->setChecked(true);
    p.fromField()->setText(QStringLiteral("0"));
    p.toField()->setText(QStringLiteral("20"));
    p.stepField()->setText(QStringLiteral("10"));
    ASSERT_TRUE(runToEnd());
    ASSERT_EQ(p.results().size(), 3u);
    // Changed after the run, so the chart has to redraw the held results on the other axis.
    p.axisBox()->setCurrentIndex(GetParam().axis);
    const bool snr = GetParam().axis == 1;
    TRChart& chart = *p.sweepChart();
    EXPECT_TRUE(
        chart.Caption().contains(snr ? QStringLiteral("SNR (dB)") : QStringLiteral("noise level")))
        << chart.Caption().toStdString();
    const int component = p.componentBox()->currentData().toInt();
    const std::vector<Segment> segments = segmentsOf(chart);
    const double low = chart.Scale1X().RangeLow();
    const double high = chart.Scale1X().RangeHigh();
    for (std::size_t w = 0; w < 2; ++w) {
        SCOPED_TRACE(w);
        // Result 0 is the noise-free level. Its bias is the height of the dashed line, while
        // results 1 and 2, levels 10 and 20, give the two points of the curve.
        const ComponentAccuracy& clean = componentIn(p.results()[0].windows[w], component);
        std::vector<std::pair<double, double>> points;
        for (std::size_t l = 1; l < 3; ++l) {
            const ComponentAccuracy& c = componentIn(p.results()[l].windows[w], component);
            const int n = p.results()[l].noise;
            points.push_back({snr ? snrDb(c.truth.amplitude, n) : double(n), c.line.rmse});
        }
        // Segments are told apart by the legend's colour. With no segments the legend is not read,
        // and the counts below then fail in the ordinary way.
        const TColor colour = segments.empty() ? 0 : chart.Legend()[w].color;
        int dashes = 0;
        int joins = 0;
        for (const Segment& s : segments) {
            if (s.to.color != colour)
                continue;
            // A horizontal segment at exactly the size of the bias is a dash. The absolute value
            // is used since a bias may be negative, which a logarithmic axis cannot show.
            if (s.from.y == s.to.y && s.from.y == std::abs(clean.line.bias)) {
                ++dashes;
                EXPECT_GE(s.from.x, low);
                EXPECT_LE(s.to.x, high);
                continue;
            }
            ++joins;
            // The curve runs from level 10 to level 20. On the SNR axis that is from right to
            // left, from 12.3 down to 6.2 dB for amplitude 10.
            EXPECT_NEAR(s.from.x, points[0].first, 1e-9);
            EXPECT_EQ(s.from.y, points[0].second);
            EXPECT_NEAR(s.to.x, points[1].first, 1e-9);
            EXPECT_EQ(s.to.y, points[1].second);
        }
        // Two noisy levels are joined by one segment. A second one would mean that the noise-free
        // level had been joined to the curve.
        EXPECT_EQ(joins, 1);
        // A single segment would be a solid line, so a dashed one needs at least two.
        EXPECT_GT(dashes, 1);
    }
    // The axis covers just the noisy levels: 10 to 20, or about 6.2 to 12.3 dB. SNR falls as noise
    // grows, so min and max put the ends in order.
    EXPECT_NEAR(low, std::min(snr ? snrDb(10, 20) : 10.0, snr ? snrDb(10, 10) : 20.0), 1e-9);
    EXPECT_NEAR(high, std::max(snr ? snrDb(10, 20) : 10.0, snr ? snrDb(10, 10) : 20.0), 1e-9);
}

INSTANTIATE_TEST_SUITE_P(Axes, AccuracySweepAxis,
                         testing::Values(AxisCase{"NoiseLevel", 0}, AxisCase{"SnrDb", 1}),
                         testsupport::CaseName());

struct SingleCase
{
    const char* name;
    int noise;
    int axis;
};

class AccuracySingle : public AccuracyPageTest, public testing::WithParamInterface<SingleCase>
{
};

// A single study shows each window's RMSE and the bound as a cross on the
// main window's noise level (or its SNR), inside the chart's ranges.
TEST_P(AccuracySingle, AStudyShowsItsPoints)
{
    const SingleCase& c = GetParam();
    // A single study takes its noise level from the main window, so the slider has to be placed
    // before the run.
    placeSlider(form().ScrollBar1, sliderMeaning(c.noise));
    AccuracyPage& p = page();
    // Chosen before the run here, so the first drawing of the results has to respect it.
    p.axisBox()->setCurrentIndex(c.axis);
    setUpRun(20, 9);
    ASSERT_TRUE(runToEnd());
    ASSERT_EQ(p.results().size(), 1u);
    TRChart& chart = *p.sweepChart();
    const int component = p.componentBox()->currentData().toInt();
    const std::vector<Segment> segments = segmentsOf(chart);
    // The SNR is worked out for an amplitude of 10, that of the component the chart shows at
    // first.
    const double x = c.axis == 1 ? snrDb(10, c.noise) : double(c.noise);
    ASSERT_EQ(chart.Legend().size(), 3u);
    for (std::size_t k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        // Legend entries 0 and 1 are the windows. Entry 2 is the bound, which is read from the
        // first window's result.
        const ComponentAccuracy& a = componentIn(p.results()[0].windows[k < 2 ? k : 0], component);
        const double y = k < 2 ? a.line.rmse : std::sqrt(a.line.bound);
        ASSERT_GT(y, 0);
        std::vector<Segment> mine;
        for (const Segment& s : segments)
            if (s.to.color == chart.Legend()[k].color)
                mine.push_back(s);
        // A cross is two segments, the horizontal bar first and the upright one second; the checks
        // below rely on that order.
        ASSERT_EQ(mine.size(), 2u);
        EXPECT_EQ(mine[0].from.y, y);
        EXPECT_EQ(mine[0].to.y, y);
        EXPECT_NEAR((mine[0].from.x + mine[0].to.x) / 2, x, 1e-9);
        EXPECT_LT(mine[0].from.x, mine[0].to.x);
        EXPECT_NEAR(mine[1].from.x, x, 1e-9);
        EXPECT_NEAR(mine[1].to.x, x, 1e-9);
        // The horizontal bar has to be centred on the point, but the upright one only has to reach
        // to both sides of it, as equal lengths on a logarithmic axis are not equal differences in
        // value.
        EXPECT_LT(mine[1].from.y, y);
        EXPECT_GT(mine[1].to.y, y);
        // The comparisons are strict on all four sides: the ends of the cross must lie within the
        // ranges and not on their edges. A lone point spans no range by itself, so the chart has
        // to leave room around it.
        EXPECT_LT(chart.Scale1X().RangeLow(), mine[0].from.x);
        EXPECT_GT(chart.Scale1X().RangeHigh(), mine[0].to.x);
        EXPECT_LT(chart.Scale1Y().RangeLow(), mine[1].from.y);
        EXPECT_GT(chart.Scale1Y().RangeHigh(), mine[1].to.y);
    }
}

// Level 75 has a noise variance of 168.72, which for amplitude 10 gives about -5.3 dB, so the SNR
// axis is also tried with a negative value.
INSTANTIATE_TEST_SUITE_P(Studies, AccuracySingle,
                         testing::Values(SingleCase{"Noise40", 40, 0},
                                         SingleCase{"Noise75Snr", 75, 1}),
                         testsupport::CaseName());

// The bar's words are studyprogress's: a share in whole percent and the time
// left as it words it.
TEST_F(AccuracyPageTest, ProgressReadsAsTheStudyProgressWordsIt)
{
    setUpRun(study::kMaxDraws, 1);
    QTest::mouseClick(page().startButton(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return page().progressBar()->value() > 0; }, kRunMs));
    const QString format = page().progressBar()->format();
    // At most two digits are allowed, so a run still going may not claim 100%. The time is either
    // one of three forms, seconds, minutes or hours, or the words used while there is no estimate
    // yet.
    const QRegularExpression words(QStringLiteral(
        "^(\\d{1,2})% \u2014 (about (\\d+ s|\\d+ min \\d\\d s|\\d+ h \\d\\d min) left|estimating "
        "the time left)$"));
    const QRegularExpressionMatch match = words.match(format);
    EXPECT_TRUE(match.hasMatch()) << format.toStdString();
    // The bar counts in tenths of a percent, so 37% belongs to a value near 370. The margin of 10
    // is one whole percent and lets the share be rounded either way.
    EXPECT_NEAR(match.captured(1).toDouble() * 10, page().progressBar()->value(), 10);
    // The run would otherwise go on for its full number of draws, so it is cancelled and its end
    // awaited before the test returns.
    QTest::mouseClick(page().cancelButton(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !page().running(); }, kRunMs));
}

} // namespace
