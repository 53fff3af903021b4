/*
 * Runs accuracy studies of chosen windows in the background and shows them as a table, a chart and
 * CSV. A run is either one study at the main window's noise range or a sweep over several; start
 * checks the fields, launch creates and starts the run, and the workers hand results back through
 * post, which queues them onto the page's own thread. m_results holds the current run's results
 * for chart and export, and m_generation tells its calls from those of an abandoned run. A run
 * ends through studyDone or sweepDone, or through stop when the page or its window goes away.
 */
#include "compare/accuracypage.h"

#include "analysis/panelformat.h"
#include "analysis/records.h"
#include "compare/accuracymodel.h"
#include "compare/rangefield.h"
#include "compare/recordcsv.h"
#include "frmfft/benchlink.h"
#include "frmfft/exceptionreport.h"
#include "frmfft/exportdialogs.h"
#include "rchart/chartfiles.h"

#include "rchart/rchart.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QSplitter>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>
#include <array>
#include <cmath>
#include <iterator>
#include <thread>

namespace {

// Curve colours by window, in list order; the bound has its own.
constexpr std::array<TColor, 10> kPalette{clBlue,   clRed,    0x008000, 0x0080FF, 0x800080,
                                          0x808000, 0x000080, 0x008080, 0xFF00FF, 0x808080};
constexpr TColor kBoundColour = clBlack;

// All cores but one: the main window's cycle keeps a core of its own.
int studyThreads()
{
    // hardware_concurrency may return 0 when the count is unknown; the lower limit of 1 covers
    // that as well as a single core.
    return std::max(1, int(std::thread::hardware_concurrency()) - 1);
}

QString secondsText(double seconds)
{
    // Both forms round up, so 59.2 s reads as 60 s and 61 s as 2 min: the estimate never shows 0
    // while time remains.
    if (seconds < 60)
        return QStringLiteral("about %1 s left").arg(std::ceil(seconds));
    return QStringLiteral("about %1 min left").arg(std::ceil(seconds / 60));
}

// The component's summary in a window's result; null when it is not there.
const ComponentAccuracy* componentOf(const WindowAccuracy& window, int index)
{
    // Components are matched by their index field, not by their position in the list, because that
    // field is what the component box stores.
    for (const ComponentAccuracy& c : window.components) {
        if (c.index == index)
            return &c;
    }
    return nullptr;
}

} // namespace

AccuracyPage::AccuracyPage(BenchLink& bench, QWidget* parent)
    : QWidget(parent), m_bench(bench), m_model(new AccuracyModel(this))
{
    setObjectName(QStringLiteral("AccuracyPage"));
    auto* all = new QHBoxLayout(this);
    all->addWidget(buildSettings());
    all->addWidget(buildResults(), 1);
    // Signals are connected only after both halves are built, so setting the default values does
    // not run refreshInputs on fields that do not exist yet. The call at the end of the
    // constructor then sets the buttons once.
    connectFields();
    m_poll.setInterval(kPollMs);
    connect(&m_poll, &QTimer::timeout, this, guarded([this] { pollProgress(); }));
    auto* copy = new QShortcut(QKeySequence::Copy, this);
    connect(copy, &QShortcut::activated, this, guarded([this] { copyTable(); }));
    refreshInputs();
}

// The workers only post to this page, and the study's destructor joins them
// before the QObject goes: nothing runs on a page that is gone.
AccuracyPage::~AccuracyPage()
{
    // Done in the destructor body while the child widgets still exist, because becomeIdle writes
    // to the note and the progress bar.
    stop();
}

QWidget* AccuracyPage::buildSettings()
{
    auto* panel = new QWidget(this);
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(buildWindowBoxes());
    auto* fields = new QFormLayout;
    m_draws = new RangeField(QStringLiteral("K draws"), study::kMinDraws, study::kMaxDraws,
                             study::kDefaultDraws, panel);
    m_seed = new RangeField(QStringLiteral("Seed"), 0, records::kMaxRecordSeed, 0, panel);
    fields->addRow(QStringLiteral("K draws"), m_draws);
    fields->addRow(QStringLiteral("Seed"), m_seed);
    column->addLayout(fields);
    column->addWidget(buildRunControls());
    column->addStretch(1);
    panel->setMaximumWidth(320);
    return panel;
}

QWidget* AccuracyPage::buildWindowBoxes()
{
    auto* group = new QGroupBox(QStringLiteral("Windows"), this);
    auto* grid = new QGridLayout(group);
    const auto bench = fourier::benchWindowSpecs();
    // Boxes are stored in the order of benchWindowSpecs; windows() pairs box w with spec w, so the
    // two loops must keep the same order.
    for (std::size_t w = 0; w < bench.size(); ++w) {
        auto* box = new QCheckBox(QString::fromStdString(fourier::windowSpecText(bench[w])), group);
        box->setChecked(true);
        grid->addWidget(box, int(w / 2), int(w % 2));
        m_windowBoxes.push_back(box);
    }
    m_moreWindows = new QLineEdit(group);
    m_moreWindows->setObjectName(QStringLiteral("MoreWindows"));
    m_moreWindows->setAccessibleName(QStringLiteral("More windows"));
    m_moreWindows->setPlaceholderText(QStringLiteral("more, e.g. kaiser:8.6,hft95"));
    grid->addWidget(m_moreWindows, grid->rowCount(), 0, 1, 2);
    return group;
}

QWidget* AccuracyPage::buildRunControls()
{
    auto* group = new QGroupBox(QStringLiteral("Noise range"), this);
    auto* grid = new QGridLayout(group);
    // Both radio buttons share the group box as parent, which makes them exclusive. That is why
    // connectFields needs to listen to only one of them.
    m_single = new QRadioButton(QStringLiteral("The main window's"), group);
    m_sweepButton = new QRadioButton(QStringLiteral("Sweep from"), group);
    m_single->setChecked(true);
    m_from = new RangeField(QStringLiteral("From"), 0, testsignal::kMaxRange, 0, group);
    m_to = new RangeField(QStringLiteral("To"), 0, testsignal::kMaxRange, 100, group);
    m_step = new RangeField(QStringLiteral("Step"), 1, testsignal::kMaxRange, 10, group);
    grid->addWidget(m_single, 0, 0, 1, 4);
    grid->addWidget(m_sweepButton, 1, 0);
    grid->addWidget(m_from, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("to"), group), 1, 2);
    grid->addWidget(m_to, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("step"), group), 2, 2);
    grid->addWidget(m_step, 2, 3);
    m_start = new QPushButton(QStringLiteral("Start"), group);
    m_cancel = new QPushButton(QStringLiteral("Cancel"), group);
    grid->addWidget(m_start, 3, 0, 1, 2);
    grid->addWidget(m_cancel, 3, 2, 1, 2);
    m_progress = new QProgressBar(group);
    // Thousandths rather than percent, so that the bar moves visibly during long runs.
    m_progress->setRange(0, 1000);
    m_progress->setValue(0);
    m_progress->setFormat(QStringLiteral("idle"));
    m_progress->setAccessibleName(QStringLiteral("Study progress"));
    grid->addWidget(m_progress, 4, 0, 1, 4);
    m_note = new QLabel(group);
    m_note->setObjectName(QStringLiteral("AccuracyNote"));
    m_note->setWordWrap(true);
    grid->addWidget(m_note, 5, 0, 1, 4);
    return group;
}

QWidget* AccuracyPage::buildResults()
{
    auto* split = new QSplitter(Qt::Vertical, this);
    m_table = new QTableView(split);
    m_table->setObjectName(QStringLiteral("AccuracyTable"));
    m_table->setAccessibleName(QStringLiteral("Accuracy results"));
    m_table->setModel(m_model);
    m_table->verticalHeader()->hide();
    auto* lower = new QWidget(split);
    auto* column = new QVBoxLayout(lower);
    column->setContentsMargins(0, 0, 0, 0);
    auto* row = new QHBoxLayout;
    m_componentBox = new QComboBox(lower);
    m_componentBox->setAccessibleName(QStringLiteral("Plotted component"));
    m_export = new QPushButton(QStringLiteral("Export CSV\u2026"), lower);
    row->addWidget(new QLabel(QStringLiteral("Plotted component"), lower));
    row->addWidget(m_componentBox);
    row->addStretch(1);
    row->addWidget(m_export);
    column->addLayout(row);
    m_chart = new TRChart(lower);
    m_chart->setObjectName(QStringLiteral("SweepChart"));
    m_chart->setMinimumSize(320, 220);
    m_chart->SetCaption(QStringLiteral("Frequency RMSE (lines) over noise range n"));
    m_chart->SetMouseAction(maZoom);
    m_chart->Scale1X().SetRange(0, testsignal::kMaxRange);
    // The lower end has to be above 0 for the logarithmic scale; fitChart replaces this range once
    // there are values to plot.
    m_chart->Scale1Y().SetRange(1e-4, 1);
    m_chart->Scale1Y().SetLogarithmic(true);
    column->addWidget(m_chart, 1);
    return split;
}

void AccuracyPage::connectFields()
{
    const auto refresh = guarded([this] { refreshInputs(); });
    for (QCheckBox* box : m_windowBoxes)
        connect(box, &QCheckBox::toggled, this, refresh);
    connect(m_moreWindows, &QLineEdit::textChanged, this, refresh);
    for (RangeField* field : {m_draws, m_seed, m_from, m_to, m_step})
        connect(field, &QLineEdit::textChanged, this, refresh);
    connect(m_sweepButton, &QRadioButton::toggled, this, refresh);
    connect(m_start, &QPushButton::clicked, this, guarded([this] { start(); }));
    connect(m_cancel, &QPushButton::clicked, this, guarded([this] { cancel(); }));
    connect(m_export, &QPushButton::clicked, this, guarded([this] { exportCsv(); }));
    connect(m_componentBox, &QComboBox::currentIndexChanged, this,
            guarded([this] { drawChart(); }));
}

// Returns the first reason a run cannot start, or an empty string. An empty answer also guarantees
// that the optional values read by studySettings and launch are present, so both must run only
// after this check.
QString AccuracyPage::inputProblem() const
{
    try {
        // windows() parses the typed names and throws on one it cannot read, hence the call inside
        // the try.
        if (windows().empty())
            return QStringLiteral("Choose at least one window.");
    } catch (const std::invalid_argument& e) {
        return QString::fromUtf8(e.what());
    }
    for (const RangeField* field : {m_draws, m_seed}) {
        if (!field->value())
            return field->problem();
    }
    // The sweep fields are ignored while the single range is selected, so a bad value there does
    // not block a single study.
    if (!m_sweepButton->isChecked())
        return {};
    for (const RangeField* field : {m_from, m_to, m_step}) {
        if (!field->value())
            return field->problem();
    }
    try {
        // The levels themselves are discarded; the call is made for the exception it throws on
        // limits that do not form a sweep.
        AccuracySweep::noiseLevels(int(*m_from->value()), int(*m_to->value()),
                                   int(*m_step->value()));
    } catch (const std::invalid_argument& e) {
        return QString::fromUtf8(e.what());
    }
    return {};
}

std::vector<fourier::WindowSpec> AccuracyPage::windows() const
{
    std::vector<fourier::WindowSpec> chosen;
    const auto bench = fourier::benchWindowSpecs();
    for (std::size_t w = 0; w < bench.size(); ++w) {
        if (m_windowBoxes[w]->isChecked())
            chosen.push_back(bench[w]);
    }
    // Blank entries are skipped, so "kaiser:8.6,,hft95" adds two windows. Duplicates are kept,
    // including a typed window that is also ticked.
    for (const QString& name : m_moreWindows->text().split(QLatin1Char(','))) {
        const QString trimmed = name.trimmed();
        if (!trimmed.isEmpty())
            chosen.push_back(fourier::parseWindowSpec(trimmed.toStdString()));
    }
    return chosen;
}

void AccuracyPage::refreshInputs()
{
    const QString problem = inputProblem();
    // During a run the note belongs to the run's own messages, so edits to the fields change only
    // the buttons' state.
    if (!running())
        m_note->setText(problem);
    m_start->setEnabled(!running() && problem.isEmpty());
    m_cancel->setEnabled(running());
}

StudySettings AccuracyPage::studySettings() const
{
    // The signal comes from the main window as it stands at this moment; later changes there do
    // not reach a run already started.
    const BenchSettings bench = m_bench.settings();
    StudySettings settings;
    settings.noise = bench.noise;
    settings.harmonic = bench.harmonic;
    settings.windows = windows();
    settings.draws = int(*m_draws->value());
    settings.seed = *m_seed->value();
    settings.threads = studyThreads();
    return settings;
}

void AccuracyPage::start()
{
    const QString problem = inputProblem();
    // Checked again although the button is disabled in these cases, since everything after this
    // point relies on valid fields and on no run being active.
    if (running() || !problem.isEmpty()) {
        if (!problem.isEmpty())
            m_note->setText(problem);
        return;
    }
    try {
        launch(studySettings());
    } catch (const std::invalid_argument& e) {
        // The exception may come after launch has stored the new object, so both pointers are
        // cleared to leave no half-started run behind.
        m_study.reset();
        m_sweep.reset();
        m_note->setText(QString::fromUtf8(e.what()));
    }
}

// Plans the run on this thread (what the constructors refuse is thrown from
// here, before anything changes), then starts it.
void AccuracyPage::launch(StudySettings settings)
{
    if (m_sweepButton->isChecked())
        m_sweep = std::make_unique<AccuracySweep>(settings, int(*m_from->value()),
                                                  int(*m_to->value()), int(*m_step->value()));
    else
        m_study = std::make_unique<AccuracyStudy>(settings);
    // Raised before the workers start, so that their calls carry the new number and any still
    // queued from an earlier run no longer match.
    ++m_generation;
    // Seed and draws are kept as they were at the start: the fields stay editable during the run,
    // while the export and the progress figures need the values in use.
    m_runSeed = settings.seed;
    m_runDraws = settings.draws;
    m_results.clear();
    m_model->setResult({});
    // With m_results empty this wipes the previous run's curves and legend before the first new
    // result arrives.
    drawChart();
    if (m_study)
        launchStudy();
    else
        launchSweep();
    m_note->setText(QStringLiteral("Running\u2026"));
    m_clock.start();
    m_poll.start();
    pollProgress();
    refreshInputs();
}

// Runs work on the page's thread, provided the run that posted it is still current. The number is
// compared when the queued call is delivered, not when it is posted, so work queued before a stop
// is dropped as well. Because the comparison happens on the page's thread, m_generation needs no
// lock.
template <class Work> void AccuracyPage::post(int generation, Work work)
{
    // Called on a worker thread, which the page joins before it is destroyed;
    // Qt drops a queued call whose context object has gone.
    QMetaObject::invokeMethod(
        this,
        [this, generation, work = std::move(work)]() mutable {
            if (generation == m_generation)
                guarded(std::move(work))();
        },
        Qt::QueuedConnection);
}

void AccuracyPage::launchStudy()
{
    // Copied here on the page's thread; the worker uses its copy and never reads m_generation
    // itself.
    const int generation = m_generation;
    m_study->start([this, generation] { post(generation, [this] { studyDone(); }); });
}

void AccuracyPage::launchSweep()
{
    const int generation = m_generation;
    m_sweep->start(
        [this, generation](const StudyResult& result) {
            // result is captured by value because the queued call runs later, when the sweep's
            // reference may no longer be valid.
            post(generation, [this, result] { levelDone(result); });
        },
        [this, generation] { post(generation, [this] { sweepDone(); }); });
}

// Ends a single study. A failure in the run comes out of wait() as an exception and becomes the
// note's text, while a cancelled study still delivers the draws it finished and is shown like a
// complete one.
void AccuracyPage::studyDone()
{
    QString outcome;
    try {
        const StudyResult& result = m_study->wait();
        // The result is copied before m_study is reset below, since the reference may point into
        // the study.
        m_results = {result};
        showResult(result);
        outcome = result.cancelled ? QStringLiteral("Cancelled; the table covers the first %1 "
                                                    "draws.")
                                         .arg(result.drawsUsed)
                                   : QStringLiteral("Done: %1 draws at noise range %2.")
                                         .arg(result.drawsUsed)
                                         .arg(result.noise);
    } catch (const std::exception& e) {
        outcome = QString::fromUtf8(e.what());
    }
    m_study.reset();
    becomeIdle(outcome);
}

// Adds one finished noise range to the run. The table shows just the latest one, whereas the chart
// is drawn from all those collected so far.
void AccuracyPage::levelDone(StudyResult result)
{
    m_results.push_back(std::move(result));
    showResult(m_results.back());
}

void AccuracyPage::sweepDone()
{
    // Queued calls to one object are delivered in posting order, so levels posted before the
    // finish are already in m_results when they are counted here.
    QString outcome = QStringLiteral("Done: %1 noise ranges.").arg(m_results.size());
    try {
        m_sweep->wait();
        // Fewer results than planned levels means the sweep was cut short: 4 results of 11 levels
        // reads "Cancelled after 4 of 11". The planned count must be read before m_sweep is reset.
        if (m_results.size() < m_sweep->levels().size())
            outcome = QStringLiteral("Cancelled after %1 of %2 noise ranges.")
                          .arg(m_results.size())
                          .arg(m_sweep->levels().size());
    } catch (const std::exception& e) {
        outcome = QString::fromUtf8(e.what());
    }
    m_sweep.reset();
    becomeIdle(outcome);
}

// Only asks the workers to stop and returns without waiting. The page stays in its running state
// until studyDone or sweepDone arrives with what was finished, unlike stop, which discards those
// calls.
void AccuracyPage::cancel()
{
    if (m_study)
        m_study->cancel();
    if (m_sweep)
        m_sweep->cancel();
    if (running())
        m_note->setText(QStringLiteral("Cancelling\u2026"));
}

// Cancels and joins at once, for a page going away: the workers stop within
// a draw, and what they post afterwards finds the run moved on.
void AccuracyPage::stop()
{
    if (!running())
        return;
    // Must precede the resets: a worker can still post while it is being joined, and that call
    // then carries an outdated number.
    ++m_generation;
    m_study.reset();
    m_sweep.reset();
    becomeIdle(QStringLiteral("Cancelled: the window was closed."));
}

void AccuracyPage::becomeIdle(const QString& outcome)
{
    m_poll.stop();
    m_progress->setValue(0);
    m_progress->setFormat(QStringLiteral("idle"));
    // refreshInputs writes the input problem, or an empty text, into the note once nothing is
    // running. The outcome is therefore set after it, or it would be overwritten.
    refreshInputs();
    m_note->setText(outcome);
}

// Gives progress in draws for both kinds of run, so pollProgress need not tell them apart. Without
// a run the total is not positive, which the caller takes as nothing to show.
StudyProgress AccuracyPage::progressNow() const
{
    if (m_study)
        return m_study->progress();
    if (!m_sweep)
        return {};
    const SweepProgress sweep = m_sweep->progress();
    // With 11 levels of 1000 draws, 3 levels done and 250 draws into the next, this gives 3250 of
    // 11000. After the last level its draws are already in levelsDone, so level.done is left out
    // to avoid counting them twice.
    return {sweep.levelsDone * m_runDraws +
                (sweep.levelsDone < sweep.levels ? sweep.level.done : 0),
            sweep.levels * m_runDraws};
}

void AccuracyPage::pollProgress()
{
    const StudyProgress now = progressNow();
    if (now.total <= 0)
        return;
    const double share = double(now.done) / double(now.total);
    m_progress->setValue(int(std::lround(share * m_progress->maximum())));
    // Assumes the remaining draws go at the average pace so far. After 30 s with 250 of 1000 draws
    // done, 30 * 750 / 250 gives 90 s, shown as "about 2 min left". With no draw done the division
    // is avoided.
    const QString left = now.done > 0 ? secondsText(double(m_clock.elapsed()) / 1000.0 *
                                                    double(now.total - now.done) / double(now.done))
                                      : QStringLiteral("estimating the time left");
    // Rounded down, so 100% appears only when every draw is done.
    m_progress->setFormat(QStringLiteral("%1% \u2014 %2").arg(std::floor(share * 100)).arg(left));
}

void AccuracyPage::showResult(const StudyResult& result)
{
    m_model->setResult(result);
    m_table->resizeColumnsToContents();
    fillComponents(result);
    drawChart();
}

void AccuracyPage::fillComponents(const StudyResult& result)
{
    // Filled only while the box is empty, so the user's choice of component survives the later
    // levels of a sweep and later runs.
    if (result.windows.empty() || m_componentBox->count() > 0)
        return;
    // The first item added changes the current index, which would trigger drawChart; showResult
    // draws once itself after the list is complete.
    const QSignalBlocker quiet(m_componentBox);
    for (const ComponentAccuracy& c : result.windows.front().components)
        m_componentBox->addItem(panelformat::componentName(c.truth), c.index);
}

// Redraws everything from m_results: one curve of frequency RMSE per window over the noise range,
// then the bound. It is called for new results, for another component and for an emptied run, and
// so has to work with no results at all.
void AccuracyPage::drawChart()
{
    m_chart->ClearPlot();
    std::vector<LegendEntry> legend;
    const int component = m_componentBox->currentData().toInt();
    // Start values that any plotted point replaces. If nothing is plotted, high stays 0, which
    // fitChart reads as nothing to fit.
    double low = INFINITY;
    double high = 0;
    const auto curve = [&](TColor colour, auto valueAt) {
        m_chart->SetDataColor(colour);
        bool first = true;
        for (const StudyResult& level : m_results) {
            const double y = valueAt(level);
            // Zero, negative and NaN values cannot be placed on the logarithmic axis and are
            // skipped. The pen is not lifted, so the line joins the points on either side of the
            // gap.
            if (!(y > 0))
                continue;
            low = std::min(low, y);
            high = std::max(high, y);
            first ? m_chart->PenMoveTo(level.noise, y) : m_chart->PenDrawTo(level.noise, y);
            first = false;
        }
    };
    // The window list is taken from the first result and its positions are used for every level,
    // which relies on all levels of a run holding the same windows in the same order.
    const std::size_t windowCount = m_results.empty() ? 0 : m_results.front().windows.size();
    for (std::size_t w = 0; w < windowCount; ++w) {
        // Colours repeat after ten windows: the eleventh, w = 10, gets the first colour again.
        const TColor colour = kPalette[w % kPalette.size()];
        legend.push_back({QString::fromStdString(m_results.front().windows[w].name), colour});
        curve(colour, [&](const StudyResult& level) {
            const ComponentAccuracy* c = componentOf(level.windows[w], component);
            // A missing component yields 0, which curve skips, so the window keeps its legend
            // entry without a line.
            return c ? c->line.rmse : 0.0;
        });
    }
    if (windowCount > 0) {
        legend.push_back({QStringLiteral("\u221aCRB"), kBoundColour});
        curve(kBoundColour, [&](const StudyResult& level) {
            // One bound is drawn for all windows, taken from the first. Its square root is used to
            // put it in the same unit as the RMSE curves.
            const ComponentAccuracy* c = componentOf(level.windows.front(), component);
            return c ? std::sqrt(c->line.bound) : 0.0;
        });
    }
    m_chart->SetLegend(std::move(legend));
    fitChart(low, high);
    m_chart->RefreshPlot();
}

// Whole decades around the plotted values, and the levels' noise ranges.
void AccuracyPage::fitChart(double low, double high)
{
    // Without anything plotted the previous scales stay, and the logarithm of 0 is never taken.
    if (m_results.empty() || !(high > 0))
        return;
    // Values from 0.003 to 0.04 give an axis from 0.001 to 0.1. If all values are exactly 1, both
    // ends come out as 1, and the next line then raises the top to 10 so that the axis spans at
    // least one decade.
    const double bottom = std::pow(10.0, std::floor(std::log10(low)));
    const double top = std::max(std::pow(10.0, std::ceil(std::log10(high))), bottom * 10);
    m_chart->Scale1Y().SetRange(bottom, top);
    const auto [first, last] = std::minmax_element(
        m_results.begin(), m_results.end(),
        [](const StudyResult& a, const StudyResult& b) { return a.noise < b.noise; });
    const double from = first->noise;
    // A single level would give an axis of zero width, so it is widened by 1.
    const double to = last->noise > first->noise ? last->noise : first->noise + 1;
    m_chart->Scale1X().SetRange(from, to);
}

void AccuracyPage::copyTable()
{
    QApplication::clipboard()->setText(m_model->tsv());
}

QString AccuracyPage::suggestedPath() const
{
    // The name describes the last result. More than one result is labelled "sweep" instead of a
    // noise range, so a sweep cancelled after its first level is named like a single study.
    const StudyResult* last = m_results.empty() ? nullptr : &m_results.back();
    const QString name = last ? QStringLiteral("accuracy-noise%1-freq%2-draws%3.csv")
                                    .arg(m_results.size() > 1 ? QStringLiteral("sweep")
                                                              : QString::number(last->noise))
                                    .arg(last->harmonic)
                                    .arg(last->drawsUsed)
                              : QStringLiteral("accuracy.csv");
    return QDir(m_bench.exportFolder()).filePath(name);
}

void AccuracyPage::exportCsv()
{
    const QString title = QStringLiteral("Export CSV");
    ExportDialogs& dialogs = m_bench.dialogs();
    if (m_results.empty()) {
        dialogs.showError(this, title, QStringLiteral("No results yet: run a study first."));
        return;
    }
    const QString path =
        dialogs.saveFileName(this, title, suggestedPath(), QStringLiteral("CSV files (*.csv)"));
    // An empty path means the dialog was dismissed, which is not an error and needs no message.
    if (path.isEmpty())
        return;
    std::vector<records::Record> rows;
    for (const StudyResult& result : m_results) {
        // Uses the seed the run was started with, not the field's present value, so the exported
        // rows match their results.
        std::vector<records::Record> level = records::studyRecords(result, m_runSeed);
        std::move(level.begin(), level.end(), std::back_inserter(rows));
    }
    const std::string text = recordcsv::csv(rows);
    if (const auto reason = chartfiles::saveBytes(path, text.data(), qint64(text.size())))
        dialogs.showError(this, title,
                          QStringLiteral("%1 could not be saved: %2").arg(path, *reason));
}

// The window the page sits in is watched for being hidden (closed): the run
// stops with it. Tab switches hide only the page and leave the run going.
void AccuracyPage::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The page can be moved to another window between shows, so the filter is taken off the old
    // one and put on the new. Comparing first avoids installing it again on every tab switch.
    if (m_watchedWindow != window()) {
        if (m_watchedWindow)
            m_watchedWindow->removeEventFilter(this);
        m_watchedWindow = window();
        m_watchedWindow->installEventFilter(this);
    }
}

bool AccuracyPage::eventFilter(QObject* watched, QEvent* event)
{
    // A spontaneous hide is the window system's (minimising): the run goes on.
    if (watched == m_watchedWindow && event->type() == QEvent::Hide && !event->spontaneous())
        stop();
    // The hide event is passed on through the base class, not consumed, so the window closes as
    // usual after the run has been stopped.
    return QWidget::eventFilter(watched, event);
}
