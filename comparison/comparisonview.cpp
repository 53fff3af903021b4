#include "comparison/comparisonview.h"

#include "accuracy/accuracypage.h"
#include "benchcore/fpfaults.h"
#include "benchcore/testsignal.h"
#include "benchcore/windowplot.h"
#include "comparison/windowadder.h"
#include "converter/sourcespectrum.h"
#include "estimation/panelformat.h"
#include "fourier/windownames.h"
#include "frmfft/benchlink.h"
#include "frmfft/exceptionreport.h"
#include "signalview/recordingopener.h"
#include "signalview/signalview.h"
#include "widgetkit/curvepalette.h"
#include "widgetkit/frozencolumntable.h"
#include "widgetkit/tabletext.h"
#include "widgetkit/tonesourcetext.h"

#include "rchart/rchart.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QShortcut>
#include <QSortFilterProxyModel>
#include <QSplitter>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <array>
#include <cmath>
#include <stdexcept>

namespace {

static_assert(ComparisonView::kMaxShown <= int(curvepalette::kColours.size()),
              "a colour of its own for every shown window");
// Windows shown when the comparison first opens, besides the main window's.
constexpr std::array kFirstShown{TFastFourierWgtWin::fwRectangle, TFastFourierWgtWin::fwHamming,
                                 TFastFourierWgtWin::fwBlkmHarris};
const QString kMainWindowMark = QStringLiteral(" (main window)");
// A tone list to start from: a strong tone and a weak one 30 lines off, in a
// little noise, at the bench's N and rate.
const QString kDefaultTones = QStringLiteral("100.3:1,130.7:0.01");
const QString kDefaultNoise = QStringLiteral("gaussian:1e-4");
constexpr int kDefaultSize = 2048;
constexpr double kDefaultRate = 1000;

QIcon swatch(TColor colour)
{
    QPixmap pixmap(12, 12);
    pixmap.fill(toQColor(colour));
    return QIcon(pixmap);
}

TRChart* newChart(const QString& caption, QWidget* parent)
{
    auto* chart = new TRChart(parent);
    chart->SetCaption(caption);
    chart->setMinimumSize(320, 220);
    chart->SetCaptionAnchorHoriz(cahChartLeft);
    chart->SetCaptionAlignment(taLeftJustify);
    // Design views are read by zooming into lobes and edges; up to four
    // curves share a chart, so each is named in a legend.
    chart->SetMouseAction(maZoom);
    return chart;
}

} // namespace

struct ComparisonView::Entry
{
    fourier::WindowSpec spec;
    QString name;
    AppliedWindow applied;
    std::vector<long double> weights;
    // Bench windows stay; the ones the user adds may be removed.
    bool removable = false;
    // A designed window's figures, of its weights before the engine rounds
    // them to double; the bench windows' come from the comparison.
    std::optional<fourier::WindowFigures> figures;
    // Index into the curve palette while shown in the charts, else -1.
    int colour = -1;
    // The curves, worked out when the window is first shown.
    std::vector<double> shape;
    std::vector<double> response;
};

ComparisonView::ComparisonView(BenchLink& bench, QWidget* owner, RecordingOpener* recordings)
    : QWidget(owner, Qt::Window), m_bench(bench), m_size(bench.engine().SpectrumSize()),
      m_model(new ComparisonModel(this)), m_sorted(new QSortFilterProxyModel(this))
{
    m_recordings = recordings;
    setObjectName(QStringLiteral("ComparisonView"));
    setWindowTitle(QStringLiteral("Window Comparison"));
    // The range box sits in a row of its own over the response chart, so
    // the two charts start at the same height.
    auto* charts = new QGridLayout;
    buildCharts();
    charts->addWidget(m_rangeBox, 0, 1, Qt::AlignRight);
    charts->addWidget(m_shapeChart, 1, 0);
    charts->addWidget(m_responseChart, 1, 1);
    charts->setColumnStretch(0, 1);
    charts->setColumnStretch(1, 1);
    charts->setRowStretch(1, 1);
    buildTable();
    auto* lower = new QHBoxLayout;
    lower->addWidget(buildListPanel());
    auto* tables = new QVBoxLayout;
    auto* estimatorRow = new QHBoxLayout;
    auto* estimatorLabel =
        new QLabel(QStringLiteral("Estimator \u201con this signal\u201d:"), this);
    estimatorLabel->setBuddy(m_estimatorBox);
    estimatorRow->addWidget(estimatorLabel);
    estimatorRow->addWidget(m_estimatorBox);
    estimatorRow->addWidget(buildSourceRow(), 1);
    tables->addLayout(estimatorRow);
    tables->addWidget(m_toneFields);
    tables->addWidget(m_table, 3);
    tables->addWidget(m_bestTable, 1);
    lower->addLayout(tables, 1);
    auto* windowsPage = new QWidget(this);
    auto* all = new QVBoxLayout(windowsPage);
    all->addLayout(charts, 3);
    all->addLayout(lower, 2);
    m_tabs = new QTabWidget(this);
    m_tabs->addTab(windowsPage, QStringLiteral("Windows"));
    m_accuracyPage = new AccuracyPage(bench, m_tabs);
    m_tabs->addTab(m_accuracyPage, QStringLiteral("Accuracy"));
    (new QVBoxLayout(this))->addWidget(m_tabs);
    resize(1100, 720);

    listBenchWindows();
    m_pending.setSingleShot(true);
    m_pending.setInterval(0);
    connect(&m_pending, &QTimer::timeout, this, guarded([this] { refreshSignal(); }));
    connect(&bench, &BenchLink::cycleFinished, this, [this] { cycleFinished(); });
    // On the tab's page: a shortcut of a hidden widget does not fire, so
    // each page's Ctrl+C copies its own table.
    auto* copy = new QShortcut(QKeySequence::Copy, windowsPage);
    connect(copy, &QShortcut::activated, this, [this] { copyTable(); });
    // Ctrl+W closes (hides) the view from any of its pages and fields.
    auto* closing = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_W), this);
    connect(closing, &QShortcut::activated, this, &QWidget::close);
    redrawCharts();
}

ComparisonView::~ComparisonView() = default;

void ComparisonView::buildCharts()
{
    m_shapeChart = newChart(QStringLiteral("Shape (peak = 1) over n"), this);
    m_shapeChart->setObjectName(QStringLiteral("ShapeChart"));
    m_shapeChart->Scale1X().SetRange(0, m_size - 1);
    m_shapeChart->Scale1Y().SetRange(-0.2, 1.05);
    m_responseChart = newChart(QStringLiteral("Response (dB) over lines"), this);
    // Up to N/2 lines at 32 points each: far more points than columns.
    m_responseChart->SetDecimation(true);
    m_responseChart->setObjectName(QStringLiteral("ResponseChart"));
    m_responseChart->Scale1Y().SetRange(windowplot::kFloorDb, 10);
    m_rangeBox = new QComboBox(this);
    m_rangeBox->setObjectName(QStringLiteral("RangeBox"));
    m_rangeBox->setAccessibleName(QStringLiteral("Response range"));
    for (int lines : {4, 16, 64, m_size / 2})
        m_rangeBox->addItem(QStringLiteral("\u00b1%1 lines").arg(lines), lines);
    m_rangeBox->setCurrentIndex(1);
    connect(m_rangeBox, &QComboBox::currentIndexChanged, this, guarded([this] { redrawCharts(); }));
}

QWidget* ComparisonView::buildListPanel()
{
    auto* panel = new QWidget(this);
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(new QLabel(QStringLiteral("Windows (checked: shown in charts)"), panel));
    m_list = new QListWidget(panel);
    m_list->setObjectName(QStringLiteral("WindowList"));
    m_list->setAccessibleName(QStringLiteral("Windows"));
    m_list->setAccessibleDescription(QStringLiteral("Checked windows are shown in the charts"));
    column->addWidget(m_list, 1);
    m_adder = new WindowAdder(panel);
    column->addWidget(m_adder);
    m_removeButton = new QPushButton(QStringLiteral("Remove"), panel);
    m_removeButton->setObjectName(QStringLiteral("RemoveButton"));
    column->addWidget(m_removeButton);
    m_note = new QLabel(panel);
    m_note->setObjectName(QStringLiteral("Note"));
    m_note->setWordWrap(true);
    column->addWidget(m_note);
    connect(m_list, &QListWidget::itemChanged, this,
            [this](QListWidgetItem* item) { guarded([this, item] { itemChanged(item); })(); });
    connect(m_removeButton, &QPushButton::clicked, this, guarded([this] { removeSelected(); }));
    connect(m_adder, &WindowAdder::requested, this, [this](const fourier::WindowSpec& spec) {
        guarded([this, &spec] { addDesigned(spec); })();
    });
    connect(m_adder, &WindowAdder::refused, m_note, &QLabel::setText);
    return panel;
}

void ComparisonView::buildTable()
{
    m_sorted->setSourceModel(m_model);
    m_sorted->setSortRole(Qt::UserRole);
    m_sorted->setDynamicSortFilter(true);
    m_table = new FrozenColumnTable(this);
    m_table->setObjectName(QStringLiteral("FiguresTable"));
    m_table->setAccessibleName(QStringLiteral("Figures of merit"));
    m_table->setModel(m_sorted);
    m_table->setSortingEnabled(true);
    m_table->sortByColumn(-1, Qt::AscendingOrder);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->verticalHeader()->hide();

    m_estimatorBox = new QComboBox(this);
    m_estimatorBox->setObjectName(QStringLiteral("EstimatorBox"));
    m_estimatorBox->setAccessibleName(QStringLiteral("Estimator on this signal"));
    for (const EstimatorKind kind : kEstimatorKinds)
        m_estimatorBox->addItem(QString::fromLatin1(estimatorkind::name(kind).data()), int(kind));
    connect(m_estimatorBox, &QComboBox::currentIndexChanged, this, guarded([this] {
                const auto kind = EstimatorKind(m_estimatorBox->currentData().toInt());
                m_comparison.setEstimator(kind);
                m_sourceComparison.setEstimator(kind);
                refreshList();
            }));
    m_bestTable = new QTableWidget(0, 5, this);
    m_bestTable->setObjectName(QStringLiteral("BestPairTable"));
    m_bestTable->setAccessibleName(QStringLiteral("Best window and estimator per component"));
    m_bestTable->setHorizontalHeaderLabels(
        {QStringLiteral("Component"), QStringLiteral("Best window"), QStringLiteral("Estimator"),
         QStringLiteral("Error (lines)"), QStringLiteral("Error (%)")});
    m_bestTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_bestTable->verticalHeader()->hide();
}

void ComparisonView::refreshBest()
{
    if (m_sourceShown) {
        const auto& columns = *m_model->toneColumns();
        m_bestTable->setRowCount(int(columns.names.size()));
        for (std::size_t t = 0; t < columns.names.size(); ++t) {
            const auto best = columns.truthKnown ? m_sourceComparison.bestTone(t) : std::nullopt;
            QStringList cells{columns.names[t], columns.truthKnown
                                                    ? QStringLiteral("none measured it")
                                                    : QStringLiteral("truth unknown")};
            if (best)
                cells = {columns.names[t], shownName(best->window),
                         QString::fromLatin1(estimatorkind::name(best->estimator).data()),
                         panelformat::signedFixed(best->error.lineError, 5),
                         panelformat::signedFixed(best->error.amplitudeError, 3)};
            for (int column = 0; column < m_bestTable->columnCount(); ++column)
                m_bestTable->setItem(
                    int(t), column,
                    new QTableWidgetItem(column < cells.size() ? cells[column] : QString()));
        }
        // The tones' names are longer than the components'.
        m_bestTable->resizeColumnToContents(0);
        return;
    }
    const auto components = testsignal::components(m_bench.settings().harmonic);
    m_bestTable->setRowCount(int(components.size()));
    for (std::size_t c = 0; c < components.size(); ++c) {
        const std::optional<SignalComparison::BestPair> best = m_comparison.best(c);
        const QString name = panelformat::componentName(components[c]);
        QStringList cells{name, QStringLiteral("none measured it")};
        if (best)
            cells = {name, shownName(best->window),
                     QString::fromLatin1(estimatorkind::name(best->estimator).data()),
                     panelformat::signedFixed(best->error.lineError, 5),
                     panelformat::signedFixed(best->error.amplitudeError, 3)};
        for (int column = 0; column < m_bestTable->columnCount(); ++column)
            m_bestTable->setItem(
                int(c), column,
                new QTableWidgetItem(column < cells.size() ? cells[column] : QString()));
    }
}

void ComparisonView::listBenchWindows()
{
    const TFastFourierWgtWin selected = m_bench.engine().WeightingWindow();
    for (const fourier::WindowSpec& spec : fourier::benchWindowSpecs()) {
        const bool first =
            std::find(kFirstShown.begin(), kFirstShown.end(), spec.bench) != kFirstShown.end();
        addEntry(entryOf(spec), first || spec.bench == selected);
    }
}

// Applied as the engine applies it (a designed window as its user-defined
// window, the weights rounded to double); the curves and a designed
// window's figures come from the weights before rounding.
ComparisonView::Entry ComparisonView::entryOf(const fourier::WindowSpec& spec) const
{
    Entry entry;
    entry.spec = spec;
    entry.name = QString::fromStdString(fourier::windowSpecText(spec));
    entry.applied = windowedtransform::appliedWindow(spec, std::size_t(m_size));
    entry.weights = fourier::windowSpecWeights(spec, std::size_t(m_size));
    if (spec.family != fourier::WindowFamily::Bench) {
        entry.figures = fourier::windowFigures(entry.weights);
        entry.removable = true;
    }
    return entry;
}

void ComparisonView::addDesigned(const fourier::WindowSpec& spec)
{
    m_note->clear();
    const bool listed = std::any_of(m_entries.begin(), m_entries.end(),
                                    [&spec](const Entry& entry) { return entry.spec == spec; });
    if (listed) {
        m_note->setText(QStringLiteral("%1 is already listed.")
                            .arg(QString::fromStdString(fourier::windowSpecText(spec))));
        return;
    }
    // Extreme designs are where a fault would hide; name it as a cycle
    // would. Each step is checked on its own, since the engine's own checks
    // inside a step clear the flags of what ran before them.
    Entry entry;
    runChecked([&] { entry = entryOf(spec); });
    addEntry(std::move(entry), true);
    if (m_sourceShown)
        runChecked([this] { applySource(); });
    runChecked([this] { refreshSignal(); });
    runChecked([this] { redrawCharts(); });
    // A designed window's name may be wider than the bench's.
    m_table->resizeColumnToContents(0);
    if (m_entries.back().colour < 0)
        m_note->setText(QStringLiteral("%1 added; at most %2 windows are shown at once, so it is "
                                       "not in the charts.")
                            .arg(m_entries.back().name)
                            .arg(kMaxShown));
}

void ComparisonView::addEntry(Entry entry, bool shown)
{
    if (shown)
        entry.colour = freeColour();
    const QString name = entry.name;
    const bool checked = entry.colour >= 0;
    m_entries.push_back(std::move(entry));
    m_comparison.setWindows(appliedWindows());
    const QSignalBlocker quiet(m_list);
    auto* item = new QListWidgetItem(name, m_list);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
    item->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
    item->setToolTip(QStringLiteral("Show in charts"));
}

void ComparisonView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (m_stale && !m_pending.isActive())
        m_pending.start();
}

void ComparisonView::cycleFinished()
{
    m_stale = true;
    if (isVisible() && !m_pending.isActive())
        m_pending.start();
}

void ComparisonView::refreshSignal()
{
    m_stale = false;
    ++m_signalUpdates;
    const std::span<const double> samples = m_bench.lastSamples();
    const int harmonic = m_bench.settings().harmonic;
    if (!samples.empty())
        m_comparison.update(samples, harmonic);
    m_model->setComponents(testsignal::components(harmonic));
    refreshList();
}

// The table's rows and the list's main-window mark, from the comparison.
void ComparisonView::refreshList()
{
    const int benchEntry = benchWeightingEntry();
    const QString benchName = benchWeightingName();
    const bool renamed = benchEntry != m_benchEntry || benchName != m_benchName;
    m_benchEntry = benchEntry;
    m_benchName = benchName;
    std::vector<ComparisonModel::Row> rows;
    rows.reserve(m_entries.size());
    const QSignalBlocker quiet(m_list);
    for (std::size_t e = 0; e < m_entries.size(); ++e) {
        const bool main = int(e) == benchEntry;
        const QString name = shownName(e) + (main ? kMainWindowMark : QString());
        QListWidgetItem* item = m_list->item(int(e));
        if (item->text() != name) {
            item->setText(name);
            QFont font = item->font();
            font.setBold(main);
            item->setFont(font);
        }
        const Entry& entry = m_entries[e];
        rows.push_back(
            {name, entry.figures ? entry.figures : m_comparison.figures(e), m_comparison.errors(e),
             m_sourceShown ? m_sourceComparison.toneReadings(e) : std::vector<ToneReading>{}});
    }
    m_model->setRows(std::move(rows));
    refreshBest();
    if (renamed)
        showLegends();
    // Measured once: fitting the columns at every cycle would cost more than
    // the update itself, and the numbers keep their widths.
    if (!m_columnsFitted) {
        m_table->resizeColumnsToContents();
        m_columnsFitted = true;
    }
}

void ComparisonView::itemChanged(QListWidgetItem* item)
{
    Entry& entry = m_entries[std::size_t(m_list->row(item))];
    const bool wanted = item->checkState() == Qt::Checked;
    m_note->clear();
    if (wanted && entry.colour < 0) {
        entry.colour = freeColour();
        if (entry.colour < 0) {
            const QSignalBlocker quiet(m_list);
            item->setCheckState(Qt::Unchecked);
            m_note->setText(QStringLiteral("At most %1 windows are shown at once; uncheck one "
                                           "first.")
                                .arg(kMaxShown));
            return;
        }
    } else if (!wanted) {
        entry.colour = -1;
    }
    redrawCharts();
}

void ComparisonView::removeSelected()
{
    const int row = m_list->currentRow();
    m_note->clear();
    if (row < 0 || !m_entries[std::size_t(row)].removable) {
        m_note->setText(QStringLiteral("Only windows added here can be removed."));
        return;
    }
    m_entries.erase(m_entries.begin() + row);
    delete m_list->takeItem(row);
    m_comparison.setWindows(appliedWindows());
    if (m_sourceShown)
        applySource();
    refreshSignal();
    redrawCharts();
}

void ComparisonView::redrawCharts()
{
    const QSignalBlocker quiet(m_list);
    for (std::size_t e = 0; e < m_entries.size(); ++e) {
        const Entry& entry = m_entries[e];
        m_list->item(int(e))->setIcon(entry.colour >= 0 ? swatch(colourOf(entry)) : QIcon());
    }
    showLegends();
    drawShapes();
    drawResponses();
}

void ComparisonView::showLegends()
{
    std::vector<LegendEntry> legend;
    for (std::size_t e = 0; e < m_entries.size(); ++e) {
        if (m_entries[e].colour >= 0)
            legend.push_back({shownName(e), colourOf(m_entries[e])});
    }
    m_shapeChart->SetLegend(legend);
    m_responseChart->SetLegend(std::move(legend));
}

TColor ComparisonView::colourOf(const Entry& entry)
{
    return curvepalette::colour(std::size_t(entry.colour));
}

void ComparisonView::drawShapes()
{
    m_shapeChart->ClearPlot();
    for (Entry& entry : m_entries) {
        if (entry.colour < 0)
            continue;
        if (entry.shape.empty())
            entry.shape = windowplot::shape(entry.weights);
        m_shapeChart->SetDataColor(colourOf(entry));
        for (std::size_t n = 0; n < entry.shape.size(); ++n) {
            if (n == 0)
                m_shapeChart->PenMoveTo(0, entry.shape[0]);
            else
                m_shapeChart->PenDrawTo(double(n), entry.shape[n]);
        }
    }
    m_shapeChart->RefreshPlot();
}

void ComparisonView::drawResponses()
{
    const int lines = m_rangeBox->currentData().toInt();
    m_responseChart->Scale1X().SetRange(-lines, lines);
    m_responseChart->ClearPlot();
    const std::size_t centre = std::size_t(windowplot::kPointsPerLine) * std::size_t(m_size) / 2;
    const std::size_t reach = std::size_t(windowplot::kPointsPerLine) * std::size_t(lines);
    for (Entry& entry : m_entries) {
        if (entry.colour < 0)
            continue;
        if (entry.response.empty())
            entry.response = windowplot::responseDb(entry.weights);
        m_responseChart->SetDataColor(colourOf(entry));
        for (std::size_t i = centre - reach; i <= centre + reach; ++i) {
            const double offset = windowplot::responseOffset(i, m_size);
            if (i == centre - reach)
                m_responseChart->PenMoveTo(offset, entry.response[i]);
            else
                m_responseChart->PenDrawTo(offset, entry.response[i]);
        }
    }
    m_responseChart->RefreshPlot();
}

// The listed windows as the engine applies them at N points.
std::vector<AppliedWindow> ComparisonView::appliedWindowsAt(int N) const
{
    if (N == m_size)
        return appliedWindows();
    std::vector<AppliedWindow> windows;
    windows.reserve(m_entries.size());
    for (const Entry& entry : m_entries)
        windows.push_back(windowedtransform::appliedWindow(entry.spec, std::size_t(N)));
    return windows;
}

QWidget* ComparisonView::buildSourceRow()
{
    auto* row = new QWidget(this);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    m_sourceBox = new QComboBox(row);
    m_sourceBox->setObjectName(QStringLiteral("SignalSourceBox"));
    m_sourceBox->setAccessibleName(QStringLiteral("Signal the columns read"));
    m_sourceBox->addItems({QStringLiteral("Main window's last cycle"), QStringLiteral("Tone list"),
                           QStringLiteral("Signal window")});
    auto* label = new QLabel(QStringLiteral("&Signal:"), row);
    label->setBuddy(m_sourceBox);
    layout->addWidget(label);
    layout->addWidget(m_sourceBox);

    // A row of its own under the box, shown while the box says "Tone list".
    m_toneFields = new QWidget(this);
    auto* fields = new QHBoxLayout(m_toneFields);
    fields->setContentsMargins(0, 0, 0, 0);
    const auto edit = [&](const char* name, const QString& caption, const QString& text,
                          const QString& tip) {
        auto* field = new QLineEdit(text, m_toneFields);
        field->setObjectName(QString::fromLatin1(name));
        field->setToolTip(tip);
        auto* fieldLabel = new QLabel(caption, m_toneFields);
        fieldLabel->setBuddy(field);
        fields->addWidget(fieldLabel);
        fields->addWidget(field);
        connect(field, &QLineEdit::returnPressed, this, guarded([this] { applySource(); }));
        return field;
    };
    m_tonesEdit = edit("SourceTonesEdit", QStringLiteral("&Tones"), kDefaultTones,
                       QStringLiteral("LINE:AMPLITUDE[:PHASE[:DBC/DBC/...]] items and dc:VALUE, "
                                      "as fftbench --tones reads them; Enter applies"));
    m_tonesEdit->setMinimumWidth(240);
    m_noiseEdit = edit("SourceNoiseEdit", QStringLiteral("N&oise"), kDefaultNoise,
                       QStringLiteral("none, uniform:N or gaussian:SIGMA; Enter applies"));
    m_quantiserEdit = edit("SourceQuantiserEdit", QStringLiteral("&Quantiser"), QString(),
                           QStringLiteral("BITS or BITS:FULLSCALE; empty for none; Enter applies"));
    m_sizeBox = new QComboBox(m_toneFields);
    m_sizeBox->setObjectName(QStringLiteral("SourceSizeBox"));
    for (int N = signalsource::kMinSize; N <= signalsource::kMaxSize; N *= 2)
        m_sizeBox->addItem(QString::number(N), N);
    m_sizeBox->setCurrentText(QString::number(kDefaultSize));
    auto* sizeLabel = new QLabel(QStringLiteral("&N"), m_toneFields);
    sizeLabel->setBuddy(m_sizeBox);
    fields->addWidget(sizeLabel);
    fields->addWidget(m_sizeBox);
    m_rateEdit = edit("SourceRateEdit", QStringLiteral("R&ate (Hz)"), QString::number(kDefaultRate),
                      QStringLiteral("Hertz; Enter applies"));
    fields->addStretch(1);
    m_toneFields->hide();
    m_sourceNote = new QLabel(row);
    m_sourceNote->setObjectName(QStringLiteral("SourceNote"));
    m_sourceNote->setWordWrap(true);
    layout->addWidget(m_sourceNote, 1);

    connect(m_sourceBox, &QComboBox::currentIndexChanged, this,
            guarded([this] { sourceChosen(); }));
    connect(m_sizeBox, &QComboBox::currentIndexChanged, this, guarded([this] { applySource(); }));
    if (m_recordings) {
        const auto follow = [this](SignalView* view) {
            connect(view, &SignalView::shown, this, guarded([this] {
                        if (source() == SignalChoice::signalWindow)
                            applySource();
                    }));
        };
        // The Signal window is made on its first use; follow it from then on.
        connect(m_recordings, &RecordingOpener::viewMade, this, follow);
        if (SignalView* view = m_recordings->view())
            follow(view);
    }
    return row;
}

ComparisonView::SignalChoice ComparisonView::source() const
{
    return SignalChoice(m_sourceBox->currentIndex());
}

void ComparisonView::sourceChosen()
{
    m_toneFields->setVisible(source() == SignalChoice::toneList);
    m_sourceNote->clear();
    if (source() == SignalChoice::mainWindow) {
        m_sourceShown = false;
        m_model->setToneColumns(std::nullopt);
        refreshList();
        return;
    }
    applySource();
}

bool ComparisonView::applySource()
{
    if (source() == SignalChoice::mainWindow)
        return true;
    std::vector<double> samples;
    std::vector<signalsource::TrueTone> tones;
    double hertzPerLine = 1;
    bool truthKnown = true;
    const bool read = source() == SignalChoice::toneList
                          ? readToneList(samples, tones, hertzPerLine)
                          : readSignalWindow(samples, tones, hertzPerLine, truthKnown);
    if (!read)
        return false;
    m_sourceNote->setText(truthKnown ? QString()
                                     : QStringLiteral("A recording: its truth is unknown, so each "
                                                      "window's reading of the tones the Signal "
                                                      "window found is shown, without errors."));
    m_sourceComparison.setWindows(appliedWindowsAt(int(samples.size())));
    m_sourceComparison.updateTones(samples, tones);
    ComparisonModel::ToneColumns columns;
    columns.truthKnown = truthKnown;
    columns.hertzPerLine = hertzPerLine;
    for (std::size_t t = 0; t < tones.size(); ++t)
        columns.names.push_back(
            truthKnown
                ? QStringLiteral("tone %1 at line %2").arg(t + 1).arg(tones[t].line, 0, 'g', 8)
                : QStringLiteral("tone %1 at %2 Hz")
                      .arg(t + 1)
                      .arg(tones[t].line * hertzPerLine, 0, 'f', 3));
    m_sourceShown = true;
    m_model->setToneColumns(std::move(columns));
    refreshList();
    m_table->resizeColumnsToContents();
    return true;
}

bool ComparisonView::readToneList(std::vector<double>& samples,
                                  std::vector<signalsource::TrueTone>& tones, double& hertzPerLine)
{
    std::unique_ptr<signalsource::ToneSource> made;
    try {
        made = tonesourcetext::parse(m_tonesEdit->text(), m_noiseEdit->text(),
                                     m_quantiserEdit->text(), m_sizeBox->currentData().toInt(),
                                     tonesourcetext::parseRate(m_rateEdit->text()));
    } catch (const std::invalid_argument& e) {
        m_sourceNote->setText(QString::fromStdString(e.what()));
        return false;
    }
    sourcespectrum::draw(*made, samples);
    tones = made->tones();
    hertzPerLine = made->sampleRate() / made->size();
    m_toneSource = std::move(made);
    return true;
}

bool ComparisonView::readSignalWindow(std::vector<double>& samples,
                                      std::vector<signalsource::TrueTone>& tones,
                                      double& hertzPerLine, bool& truthKnown)
{
    const SignalView* view = m_recordings ? m_recordings->view() : nullptr;
    if (view == nullptr || view->samples().empty()) {
        m_sourceNote->setText(QStringLiteral("The Signal window shows nothing yet: open a "
                                             "recording or a synthetic signal there (Ctrl+O, "
                                             "Ctrl+N)."));
        return false;
    }
    samples = view->samples();
    hertzPerLine = view->sampleRate() / double(samples.size());
    truthKnown = view->synthetic() != nullptr;
    if (truthKnown) {
        tones = view->synthetic()->tones();
        return true;
    }
    tones.clear();
    for (const toneslist::ReportedTone& tone : view->tones())
        tones.push_back({tone.line, tone.amplitude});
    if (tones.empty()) {
        m_sourceNote->setText(QStringLiteral("The Signal window found no tone to read."));
        return false;
    }
    return true;
}

std::vector<AppliedWindow> ComparisonView::appliedWindows() const
{
    std::vector<AppliedWindow> windows;
    windows.reserve(m_entries.size());
    for (const Entry& entry : m_entries)
        windows.push_back(entry.applied);
    return windows;
}

// The entry whose weights the main window's engine applies: its bench
// window, or a listed design whose rounded weights are its user window. No
// weighting is Rectangle's entry: both weight every sample by 1, so that
// entry's numbers are the panel's. -1 when no entry applies the same.
int ComparisonView::benchWeightingEntry() const
{
    const TFastFourier& engine = m_bench.engine();
    AppliedWindow applied{engine.WeightingWindow(), {}};
    if (applied.ordinal > TFastFourierWgtWin::fwUserDef)
        applied.ordinal = TFastFourierWgtWin::fwRectangle;
    else if (applied.ordinal == TFastFourierWgtWin::fwUserDef)
        applied.userWeights.assign(engine.UserWindow().begin(), engine.UserWindow().end());
    const auto same = std::find_if(m_entries.begin(), m_entries.end(),
                                   [&applied](const Entry& e) { return e.applied == applied; });
    return same == m_entries.end() ? -1 : int(same - m_entries.begin());
}

// The name the main window gives the weighting it applies: its list's
// selected item, or "None" when nothing is selected (at start, the list
// shows "None" while the engine applies Rectangle's weights) - the rule of
// the measurement panel's "Window" row.
QString ComparisonView::benchWeightingName() const
{
    const int item = m_bench.settings().windowItem;
    const bool named = item >= 0 && item < int(fourier::kWindowNames.size());
    const std::string_view name =
        named ? fourier::kWindowNames[std::size_t(item)] : fourier::kNoWindowName;
    return QString::fromLatin1(name.data(), qsizetype(name.size()));
}

// An entry's name as the view shows it in the list, table and legends: the
// main window's name for the entry applying its weighting.
QString ComparisonView::shownName(std::size_t entry) const
{
    return int(entry) == m_benchEntry ? m_benchName : m_entries[entry].name;
}

int ComparisonView::freeColour() const
{
    for (int c = 0; c < kMaxShown; ++c) {
        const bool taken = std::any_of(m_entries.begin(), m_entries.end(),
                                       [c](const Entry& entry) { return entry.colour == c; });
        if (!taken)
            return c;
    }
    return -1;
}

QString ComparisonView::tableText() const
{
    return tabletext::tabSeparated(*m_sorted, ComparisonModel::PlainTextRole);
}

void ComparisonView::copyTable()
{
    QApplication::clipboard()->setText(tableText());
}
