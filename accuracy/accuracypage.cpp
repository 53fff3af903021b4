/*
 * Lets the user describe an accuracy study, runs it on background threads and shows what comes
 * back. Each edit passes through refreshInputs(), which checks the fields and decides whether
 * Start is enabled; start() checks again, gathers the settings and hands them to the StudyRun.
 * While that works, a timer polls its progress, and its signals bring each new result to the
 * table, the component list and the chart, and finally the outcome to the note. The StudyRun owns
 * the results, so the chart and the export read them from there, while the table's model holds a
 * copy of the last one.
 */
#include "accuracy/accuracypage.h"

#include "accuracy/accuracymodel.h"
#include "accuracy/studyexport.h"
#include "accuracy/studyrun.h"
#include "accuracy/sweepchart.h"
#include "benchcore/numbertext.h"
#include "frmfft/benchlink.h"
#include "frmfft/exceptionreport.h"
#include "frmfft/exportdialogs.h"
#include "rchart/chartfiles.h"
#include "sources/signalsource.h"
#include "studies/records.h"
#include "studies/studyprogress.h"
#include "studies/studysource.h"
#include "widgetkit/hidewatcher.h"
#include "widgetkit/rangefield.h"
#include "widgetkit/tabletext.h"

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

// All cores but one: the main window's cycle keeps a core of its own.
int studyThreads()
{
    // hardware_concurrency() may return 0 when the count is unknown. The maximum turns that, and a
    // single core, into one thread; 8 cores give 7.
    return std::max(1, int(std::thread::hardware_concurrency()) - 1);
}

// The single study's radio button, by the signal: the main window's noise
// level, or the tone list's own noise model.
const QString kMainWindowsLevel = QStringLiteral("The main window's");
const QString kListsNoise = QStringLiteral("The list's noise model");

// The tone-list fields' labels, in SourceField order, and how problems name
// them.
constexpr std::array kSourceLabels{"Tones", "Noise model", "Quantiser", "N", "Rate (Hz)"};

// What the field's parser says about text; empty when it takes it.
template <typename Parse> QString complaint(Parse parse)
{
    // Only std::invalid_argument counts as a complaint about the text; other exceptions pass
    // through to the caller.
    try {
        parse();
    } catch (const std::invalid_argument& e) {
        return QString::fromUtf8(e.what());
    }
    return {};
}

} // namespace

AccuracyPage::AccuracyPage(BenchLink& bench, QWidget* parent)
    : QWidget(parent), m_bench(bench), m_model(new AccuracyModel(this)), m_run(new StudyRun(this))
{
    setObjectName(QStringLiteral("AccuracyPage"));
    auto* all = new QHBoxLayout(this);
    all->addWidget(buildSettings());
    all->addWidget(buildResults(), 1);
    // Needs every control built, since it connects them by pointer. Defaults set while building
    // therefore trigger no refresh on a half-built page.
    connectFields();
    // Only the interval is set here: launch() starts the timer and becomeIdle() stops it.
    m_poll.setInterval(kPollMs);
    connect(&m_poll, &QTimer::timeout, this, guarded([this] { pollProgress(); }));
    auto* copy = new QShortcut(QKeySequence::Copy, this);
    connect(copy, &QShortcut::activated, this, guarded([this] { copyTable(); }));
    connect(m_run, &StudyRun::resultAdded, this, [this] { showLastResult(); });
    connect(m_run, &StudyRun::finished, this, [this](const QString& outcome) {
        // Capturing outcome by reference works because the wrapped function is called at once,
        // while the signal's argument still exists.
        guarded([this, &outcome] { becomeIdle(outcome); })();
    });
    // Tab switches hide only the page and leave the run going.
    connect(new HideWatcher(*this), &HideWatcher::viewClosed, m_run, &StudyRun::stop);
    // No signal has fired since the connections were made, so the first note and the buttons'
    // first states are set by hand.
    refreshInputs();
}

// The run, a child, joins its threads when it goes.
AccuracyPage::~AccuracyPage() = default;

bool AccuracyPage::running() const
{
    return m_run->running();
}

const std::vector<StudyResult>& AccuracyPage::results() const
{
    return m_run->results();
}

QWidget* AccuracyPage::buildSettings()
{
    auto* panel = new QWidget(this);
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(buildSource());
    column->addWidget(buildWindowBoxes());
    column->addWidget(buildEstimatorBoxes());
    auto* fields = new QFormLayout;
    // The field keeps K within the study's own limits; its value() is empty while the text is not
    // acceptable, which inputProblem() turns into a message.
    m_draws = new RangeField(QStringLiteral("K draws"), study::kMinDraws, study::kMaxDraws,
                             study::kDefaultDraws, panel);
    m_seed = new RangeField(QStringLiteral("Seed"), 0, records::kMaxRecordSeed, 0, panel);
    m_seed->setObjectName(QStringLiteral("SeedField"));
    fields->addRow(QStringLiteral("K draws"), m_draws);
    fields->addRow(QStringLiteral("Seed"), m_seed);
    column->addLayout(fields);
    column->addWidget(buildRunControls());
    column->addStretch(1);
    panel->setMaximumWidth(320);
    return panel;
}

QWidget* AccuracyPage::buildSource()
{
    auto* group = new QGroupBox(QStringLiteral("Signal"), this);
    auto* column = new QVBoxLayout(group);
    m_benchSignal = new QRadioButton(QStringLiteral("Main window's signal"), group);
    m_toneSignal = new QRadioButton(QStringLiteral("Tone list"), group);
    m_benchSignal->setChecked(true);
    column->addWidget(m_benchSignal);
    column->addWidget(m_toneSignal);
    m_toneFields = new QWidget(group);
    auto* form = new QFormLayout(m_toneFields);
    form->setContentsMargins(0, 0, 0, 0);
    // Both arrays follow SourceField's order, as kSourceLabels does, because the loop below uses
    // one index for label, text, hint and entry.
    const std::array<const char*, kSourceFields> texts{"", "none", "", "2048", "1000"};
    const std::array<const char*, kSourceFields> hints{
        "e.g. 100.3:1,1000hz:0.01:random", "none, uniform:N or gaussian:SIGMA",
        "none, or BITS[:FULLSCALE]", "a power of two 64 .. 65536", "above 0"};
    for (std::size_t f = 0; f < kSourceFields; ++f) {
        const QString label = QString::fromLatin1(kSourceLabels[f]);
        SourceEntry& entry = m_sourceFields[f];
        entry.edit = new QLineEdit(QString::fromLatin1(texts[f]), m_toneFields);
        entry.edit->setAccessibleName(label);
        entry.edit->setPlaceholderText(QString::fromLatin1(hints[f]));
        entry.problem = new QLabel(m_toneFields);
        entry.problem->setWordWrap(true);
        entry.problem->setStyleSheet(QStringLiteral("color: red"));
        entry.problem->hide();
        form->addRow(label, entry.edit);
        // Beneath its field, the panel's whole width, so a message seldom wraps.
        form->addRow(entry.problem);
    }
    // refreshInputs() shows the fields again once the tone list is chosen.
    m_toneFields->hide();
    column->addWidget(m_toneFields);
    return group;
}

// Never refuses a bad size or rate: each becomes 0, so the fields can be read at any moment while
// the user types. The messages come from sourceProblems().
StudySource AccuracyPage::typedSource() const
{
    const auto text = [this](SourceField f) {
        return m_sourceFields[f].edit->text().trimmed().toStdString();
    };
    StudySource source{text(kTones), text(kNoiseModel), text(kQuantize)};
    try {
        source.size = signalsource::parseSize(text(kSize));
    } catch (const std::invalid_argument&) {
        source.size = 0;
    }
    source.sampleRate = numbertext::number(text(kRate)).value_or(0);
    return source;
}

// Checks in two stages. Each text is first judged alone; only when all five read are they judged
// together, so that one bad field does not also raise a misleading complaint about another.
std::array<QString, AccuracyPage::kSourceFields> AccuracyPage::sourceProblems() const
{
    const StudySource source = typedSource();
    std::array<QString, kSourceFields> problems;
    problems[kTones] = complaint(
        [&] { signalsource::parseToneList(source.tones, signalsource::DefaultPhase::random); });
    problems[kNoiseModel] = complaint([&] { signalsource::parseNoiseModel(source.noiseModel); });
    // An empty quantiser means none, so the parser is not asked about it.
    if (!source.quantize.empty())
        problems[kQuantize] = complaint([&] { signalsource::parseQuantiser(source.quantize); });
    const QString sizeText = m_sourceFields[kSize].edit->text();
    // The size is parsed a second time because typedSource() reduced a failure to 0 and dropped
    // the parser's message.
    problems[kSize] = complaint([&] { signalsource::parseSize(sizeText.toStdString()); });
    const QString rateText = m_sourceFields[kRate].edit->text();
    // Text that is no number arrives here as 0. The negated comparison also catches NaN, which is
    // neither above nor below 0, and isfinite() catches infinity.
    if (!(source.sampleRate > 0) || !std::isfinite(source.sampleRate))
        problems[kRate] = QStringLiteral("\u201c%1\u201d is not a sample rate above 0 Hz")
                              .arg(rateText.trimmed());
    if (std::all_of(problems.begin(), problems.end(),
                    [](const QString& p) { return p.isEmpty(); })) {
        // Each text reads; what is left is the list against N and the rate.
        problems[kTones] = complaint([&] { studysource::toneSource(source); });
        // This rule depends on the run mode as well as the text, so the same noise model can be
        // accepted for a single study and refused for a sweep. Toggling the sweep button therefore
        // has to refresh the fields too.
        if (m_sweepButton->isChecked() && !studysource::sweepable(source))
            problems[kNoiseModel] = QStringLiteral(
                "A sweep of a tone list varies the range N of uniform:N; give a uniform model "
                "or study the list's own noise");
    }
    return problems;
}

// Returns the label's text as the last refreshInputs() left it, without checking anew. A field
// that is not one of the tone-list fields gives an empty string.
QString AccuracyPage::fieldProblem(const QLineEdit* field) const
{
    for (const SourceEntry& entry : m_sourceFields)
        if (entry.edit == field)
            return entry.problem->text();
    return {};
}

// Checks the fields afresh instead of reading the labels, so the answer does not depend on an
// earlier refresh.
std::optional<StudySource> AccuracyPage::toneSource() const
{
    const auto problems = sourceProblems();
    if (!std::all_of(problems.begin(), problems.end(),
                     [](const QString& p) { return p.isEmpty(); }))
        return std::nullopt;
    return typedSource();
}

QWidget* AccuracyPage::buildWindowBoxes()
{
    auto* group = new QGroupBox(QStringLiteral("Windows"), this);
    auto* grid = new QGridLayout(group);
    const auto bench = fourier::benchWindowSpecs();
    // Box w stands for bench spec w, and windows() relies on that when it maps the ticks back. The
    // boxes fill two columns, so box 5 sits in row 2, column 1.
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
    // rowCount() is taken after the boxes are in, which puts this field in the next free row,
    // across both columns.
    grid->addWidget(m_moreWindows, grid->rowCount(), 0, 1, 2);
    return group;
}

QWidget* AccuracyPage::buildEstimatorBoxes()
{
    auto* group = new QGroupBox(QStringLiteral("Estimators"), this);
    auto* grid = new QGridLayout(group);
    for (std::size_t e = 0; e < kEstimatorKinds.size(); ++e) {
        const std::string_view name = estimatorkind::name(kEstimatorKinds[e]);
        auto* box = new QCheckBox(QString::fromLatin1(name.data(), qsizetype(name.size())), group);
        box->setChecked(kEstimatorKinds[e] == EstimatorKind::ratio);
        grid->addWidget(box, int(e / 2), int(e % 2));
        // The position in this list is the index into kEstimatorKinds, which estimators() uses to
        // find the kind again.
        m_estimatorBoxes.push_back(box);
    }
    return group;
}

std::vector<EstimatorKind> AccuracyPage::estimators() const
{
    std::vector<EstimatorKind> chosen;
    for (std::size_t e = 0; e < m_estimatorBoxes.size(); ++e)
        if (m_estimatorBoxes[e]->isChecked())
            chosen.push_back(kEstimatorKinds[e]);
    return chosen;
}

QWidget* AccuracyPage::buildRunControls()
{
    auto* group = new QGroupBox(QStringLiteral("Noise level"), this);
    auto* grid = new QGridLayout(group);
    // Radio buttons under one parent exclude each other, so this pair is independent of the signal
    // pair, which lives in a group box of its own.
    m_single = new QRadioButton(kMainWindowsLevel, group);
    m_sweepButton = new QRadioButton(QStringLiteral("Sweep from"), group);
    m_single->setChecked(true);
    constexpr int low = AccuracySweep::kMinNoiseLevel;
    constexpr int high = AccuracySweep::kMaxNoiseLevel;
    m_from = new RangeField(QStringLiteral("From"), low, high, low, group);
    m_to = new RangeField(QStringLiteral("To"), low, high, high, group);
    // No useful step is longer than the whole span, so high - low is its upper limit.
    m_step =
        new RangeField(QStringLiteral("Step"), AccuracySweep::kMinNoiseStep, high - low, 10, group);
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
    // A thousand steps move the bar more finely than whole percents; pollProgress() scales by this
    // maximum.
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
    m_axisBox = new QComboBox(lower);
    m_axisBox->setObjectName(QStringLiteral("AxisBox"));
    m_axisBox->setAccessibleName(QStringLiteral("X axis"));
    // Each item carries its axis as an int, which drawChart() casts back, so the items' order can
    // change freely.
    m_axisBox->addItem(QStringLiteral("Noise level n"), int(sweepchart::Axis::NoiseLevel));
    m_axisBox->addItem(QStringLiteral("SNR (dB)"), int(sweepchart::Axis::SnrDb));
    m_export = new QPushButton(QStringLiteral("Export CSV\u2026"), lower);
    row->addWidget(new QLabel(QStringLiteral("Plotted component"), lower));
    row->addWidget(m_componentBox);
    row->addWidget(new QLabel(QStringLiteral("over"), lower));
    row->addWidget(m_axisBox);
    row->addStretch(1);
    row->addWidget(m_export);
    column->addLayout(row);
    m_chart = new TRChart(lower);
    m_chart->setObjectName(QStringLiteral("SweepChart"));
    m_chart->setMinimumSize(320, 220);
    // Matches the axis box, whose first item is the noise level and is current from the start.
    m_chart->SetCaption(sweepchart::caption(sweepchart::Axis::NoiseLevel));
    m_chart->SetMouseAction(maZoom);
    m_chart->Scale1X().SetRange(AccuracySweep::kMinNoiseLevel, AccuracySweep::kMaxNoiseLevel);
    // A logarithmic axis has no place for 0, so the empty chart starts at 1e-4.
    m_chart->Scale1Y().SetRange(1e-4, 1);
    m_chart->Scale1Y().SetLogarithmic(true);
    column->addWidget(m_chart, 1);
    return split;
}

void AccuracyPage::connectFields()
{
    const auto refresh = guarded([this] { refreshInputs(); });
    // Watching one button of the pair is enough: choosing the other one unchecks it, which also
    // emits toggled. The sweep button below works the same way.
    connect(m_toneSignal, &QRadioButton::toggled, this, refresh);
    for (const SourceEntry& entry : m_sourceFields)
        connect(entry.edit, &QLineEdit::textChanged, this, refresh);
    for (QCheckBox* box : m_windowBoxes)
        connect(box, &QCheckBox::toggled, this, refresh);
    for (QCheckBox* box : m_estimatorBoxes)
        connect(box, &QCheckBox::toggled, this, refresh);
    connect(m_moreWindows, &QLineEdit::textChanged, this, refresh);
    for (RangeField* field : {m_draws, m_seed, m_from, m_to, m_step})
        connect(field, &QLineEdit::textChanged, this, refresh);
    connect(m_sweepButton, &QRadioButton::toggled, this, refresh);
    connect(m_start, &QPushButton::clicked, this, guarded([this] { start(); }));
    connect(m_cancel, &QPushButton::clicked, this, guarded([this] { cancel(); }));
    connect(m_export, &QPushButton::clicked, this, guarded([this] { exportCsv(); }));
    // This signal is also emitted when a box is filled or cleared by code, so fillComponents()
    // blocks it while it rebuilds the list.
    for (QComboBox* box : {m_componentBox, m_axisBox})
        connect(box, &QComboBox::currentIndexChanged, this, guarded([this] { drawChart(); }));
}

// Reports the first problem only, in the order signal, windows, estimators, draws and seed, then
// the sweep. Start is enabled only while this is empty, and studySettings() relies on it to read
// the fields' values unchecked.
QString AccuracyPage::inputProblem() const
{
    if (m_toneSignal->isChecked()) {
        const auto problems = sourceProblems();
        for (std::size_t f = 0; f < problems.size(); ++f)
            if (!problems[f].isEmpty())
                return QStringLiteral("%1: %2").arg(QString::fromLatin1(kSourceLabels[f]),
                                                    problems[f]);
    }
    try {
        // windows() throws for a typed name the parser does not know; that message becomes the
        // problem shown.
        if (windows().empty())
            return QStringLiteral("Choose at least one window.");
    } catch (const std::invalid_argument& e) {
        return QString::fromUtf8(e.what());
    }
    if (estimators().empty())
        return QStringLiteral("Choose at least one estimator.");
    for (const RangeField* field : {m_draws, m_seed}) {
        if (!field->value())
            return field->problem();
    }
    // The sweep's fields do not matter to a single study, so a bad value in them must not keep it
    // from starting.
    if (!m_sweepButton->isChecked())
        return {};
    for (const RangeField* field : {m_from, m_to, m_step}) {
        if (!field->value())
            return field->problem();
    }
    // Each value is present and within its own range by now; what is left to check is whether the
    // three fit together.
    if (!AccuracySweep::validNoiseLevels(int(*m_from->value()), int(*m_to->value()),
                                         int(*m_step->value())))
        return QString::fromStdString(AccuracySweep::noiseLevelsRule());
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
    for (const QString& name : m_moreWindows->text().split(QLatin1Char(','))) {
        const QString trimmed = name.trimmed();
        // Blank entries are skipped, so a trailing comma does no harm while typing: "hft95,
        // ,kaiser:8.6," gives two windows.
        if (!trimmed.isEmpty())
            chosen.push_back(fourier::parseWindowSpec(trimmed.toStdString()));
    }
    return chosen;
}

void AccuracyPage::refreshInputs()
{
    const bool tones = m_toneSignal->isChecked();
    m_toneFields->setVisible(tones);
    m_single->setText(tones ? kListsNoise : kMainWindowsLevel);
    // With the main window's signal chosen, the problems are all empty, which clears any message
    // left from the tone list.
    const auto problems = tones ? sourceProblems() : std::array<QString, kSourceFields>{};
    for (std::size_t f = 0; f < problems.size(); ++f) {
        m_sourceFields[f].problem->setText(problems[f]);
        m_sourceFields[f].problem->setVisible(!problems[f].isEmpty());
    }
    const QString problem = inputProblem();
    // During a run the note belongs to the run ("Running…", "Cancelling…"), so an edit must not
    // overwrite it.
    if (!running())
        m_note->setText(problem);
    m_start->setEnabled(!running() && problem.isEmpty());
    m_cancel->setEnabled(running());
}

// Call only when inputProblem() is empty: the draws and seed are dereferenced without a check. A
// tone list fills in source and leaves noise and harmonic at their defaults; the main window's
// signal does the reverse.
StudySettings AccuracyPage::studySettings() const
{
    StudySettings settings;
    if (m_toneSignal->isChecked()) {
        settings.source = toneSource();
    } else {
        // One copy supplies both the noise and the harmonic, so the two belong to the same state
        // of the main window.
        const BenchSettings bench = m_bench.settings();
        settings.noise = bench.noise;
        settings.harmonic = bench.harmonic;
    }
    settings.windows = windows();
    settings.estimators = estimators();
    settings.draws = int(*m_draws->value());
    settings.seed = *m_seed->value();
    settings.threads = studyThreads();
    return settings;
}

void AccuracyPage::start()
{
    // Checked again although the button is disabled for bad input, because start() is public and
    // can be called without the button.
    const QString problem = inputProblem();
    if (running() || !problem.isEmpty()) {
        if (!problem.isEmpty())
            m_note->setText(problem);
        return;
    }
    // A combination the fields' own checks let through can still be refused by the study; its
    // message goes to the note, like any input problem.
    try {
        launch(studySettings());
    } catch (const std::invalid_argument& e) {
        m_note->setText(QString::fromUtf8(e.what()));
    }
}

// What the analysis refuses is thrown from the run's start, before the page
// changes.
void AccuracyPage::launch(const StudySettings& settings)
{
    // Left empty, this asks the run for a single study; with levels it asks for a sweep.
    std::optional<StudyRun::Levels> levels;
    if (m_sweepButton->isChecked())
        levels =
            StudyRun::Levels{int(*m_from->value()), int(*m_to->value()), int(*m_step->value())};
    // First, because it may throw: the last table, chart and note then stay as they were.
    m_run->start(settings, levels);
    m_model->setResult({});
    drawChart();
    m_note->setText(QStringLiteral("Running\u2026"));
    m_poll.start();
    // Polls once now, so that the bar need not wait for the timer's first tick.
    pollProgress();
    // Comes after the run has started, so running() is true: Start goes off, Cancel comes on and
    // the note is left alone.
    refreshInputs();
}

void AccuracyPage::cancel()
{
    m_run->cancel();
    // Asked after the request, so that the note keeps its text when no run is left to wait for.
    if (running())
        m_note->setText(QStringLiteral("Cancelling\u2026"));
}

void AccuracyPage::becomeIdle(const QString& outcome)
{
    m_poll.stop();
    m_progress->setValue(0);
    m_progress->setFormat(QStringLiteral("idle"));
    // Must come before the outcome is written: with no run going, it puts the input's problem,
    // often an empty text, into the note.
    refreshInputs();
    m_note->setText(outcome);
}

// The bar shows the share done in its own units and says the percentage
// and the time left as studyprogress words them.
void AccuracyPage::pollProgress()
{
    const studyprogress::Count count = m_run->progress();
    // Without a total there is no share to work out, so the bar keeps what it shows.
    if (count.total <= 0)
        return;
    const studyprogress::Estimate e = studyprogress::estimate(count, m_run->elapsedSeconds());
    // With the maximum of 1000, a fraction of 0.256 sets the bar to 256.
    m_progress->setValue(int(std::lround(e.fraction * m_progress->maximum())));
    m_progress->setFormat(QStringLiteral("%1% \u2014 %2")
                              .arg(e.percent)
                              .arg(QString::fromStdString(studyprogress::timeLeftText(e))));
}

void AccuracyPage::showLastResult()
{
    // Needs at least one result, which holds because the run's resultAdded signal is what leads
    // here.
    const StudyResult& result = results().back();
    // Passed by value, so the model's row pointers refer to its own copy and stay valid when the
    // run adds further results.
    m_model->setResult(result);
    m_table->resizeColumnsToContents();
    // Has to precede drawChart(), which plots whichever component the box has selected, and a
    // rebuilt box does not ask for a redraw itself.
    fillComponents(result);
    drawChart();
}

// The list is kept while a run has the components it lists (the choice
// stays), and made anew for a run of others (another tone list).
void AccuracyPage::fillComponents(const StudyResult& result)
{
    if (result.windows.empty())
        return;
    // The first window's components stand for those of all the others.
    const std::vector<ComponentAccuracy>& components = result.windows.front().components;
    const bool same =
        m_componentBox->count() > 0 &&
        std::ranges::all_of(components, [this](const ComponentAccuracy& c) {
            const int item = m_componentBox->findData(c.index);
            // The name is compared as well as the index, because the same index can mean a
            // different tone in a new list.
            return item >= 0 && m_componentBox->itemText(item) == AccuracyModel::componentName(c);
        });
    if (same)
        return;
    // Without this, clear() and the first addItem() would each redraw the chart from a half-built
    // list. The block ends with the function, and the caller draws once afterwards.
    const QSignalBlocker quiet(m_componentBox);
    // A tone's name is longer than the test signal's; the box then fits it.
    const bool named = !components.empty() && !components.front().name.empty();
    m_componentBox->setSizeAdjustPolicy(named ? QComboBox::AdjustToContents
                                              : QComboBox::AdjustToContentsOnFirstShow);
    m_componentBox->clear();
    for (const ComponentAccuracy& c : components)
        m_componentBox->addItem(AccuracyModel::componentName(c), c.index);
}

void AccuracyPage::drawChart()
{
    // While the component box is still empty, its data is an invalid QVariant, which toInt() reads
    // as 0.
    sweepchart::draw(*m_chart, results(), m_componentBox->currentData().toInt(),
                     sweepchart::Axis(m_axisBox->currentData().toInt()));
}

void AccuracyPage::copyTable()
{
    QApplication::clipboard()->setText(tabletext::tabSeparated(*m_model));
}

// The records carry the seed the run used, whatever the field says now.
void AccuracyPage::exportCsv()
{
    const QString title = QStringLiteral("Export CSV");
    ExportDialogs& dialogs = m_bench.dialogs();
    if (results().empty()) {
        dialogs.showError(this, title, QStringLiteral("No results yet: run a study first."));
        return;
    }
    const QString suggested =
        QDir(m_bench.exportFolder()).filePath(studyexport::suggestedName(results()));
    const QString path =
        dialogs.saveFileName(this, title, suggested, QStringLiteral("CSV files (*.csv)"));
    // An empty path means the dialog was cancelled, which is no error and gets no message.
    if (path.isEmpty())
        return;
    const std::string text = studyexport::csv(results(), m_run->seed());
    // A returned value is the reason for a failure; nothing returned means the file was saved.
    // Both texts go into one arg() call, so a "%2" within the path is not taken for a placeholder.
    if (const auto reason = chartfiles::saveBytes(path, text.data(), qint64(text.size())))
        dialogs.showError(this, title,
                          QStringLiteral("%1 could not be saved: %2").arg(path, *reason));
}
