/*
 * Shows the listed windows side by side: shape and response charts, a sortable table of figures
 * and signal errors, and a second tab with the accuracy page. An entry's position ties everything
 * together: entry e in m_entries is row e of m_list, window e of m_comparison and source row e of
 * m_model, so code that adds or removes a window must keep them in step. A finished cycle of the
 * bench marks the view stale, and a zero-interval timer then runs refreshSignal, which updates the
 * comparison and rewrites the rows. Checking a box takes or frees a colour, and redrawCharts draws
 * the entries that hold one. Only a window's own curves are cached; its signal errors are worked
 * out again at each refresh.
 */
#include "compare/comparisonview.h"

#include "analysis/fpfaults.h"
#include "analysis/windowplot.h"
#include "compare/accuracypage.h"
#include "compare/windowadder.h"
#include "frmfft/benchlink.h"
#include "frmfft/exceptionreport.h"

#include "rchart/rchart.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QShortcut>
#include <QSortFilterProxyModel>
#include <QSplitter>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>
#include <array>

namespace {

// The colours of the shown windows, in the order they are handed out.
constexpr std::array<TColor, ComparisonView::kMaxShown> kColours{clBlue, clRed, 0x008000, 0x0080FF};
// Windows shown when the comparison first opens, besides the main window's.
constexpr std::array kFirstShown{TFastFourierWgtWin::fwRectangle, TFastFourierWgtWin::fwHamming,
                                 TFastFourierWgtWin::fwBlkmHarris};
// Added only to the text in the list and the table. Entry::name stays without it, so legends and
// notes do not change with the main window.
const QString kMainWindowMark = QStringLiteral(" (main window)");

QIcon swatch(TColor colour)
{
    QPixmap pixmap(12, 12);
    pixmap.fill(toQColor(colour));
    return QIcon(pixmap);
}

// Orders the two calls so that low stays below high in between. Going from 0..1 to 5..10, low 5 is
// not below the present high 1, so high goes to 10 first. Going from 5..10 to 0..1, low goes to 0
// first, and the range passes through 0..10.
void setRange(TRScale& scale, double low, double high)
{
    // Low first would be refused when it passes the current high end.
    if (low >= scale.RangeHigh()) {
        scale.SetRangeHigh(high);
        scale.SetRangeLow(low);
    } else {
        scale.SetRangeLow(low);
        scale.SetRangeHigh(high);
    }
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

// One listed window with all that is kept for it between cycles. The weights do not change after
// the entry is made, so the cached curves need no invalidation.
struct ComparisonView::Entry
{
    fourier::WindowSpec spec;
    QString name;
    AppliedWindow applied;
    // Kept in long double for the curves and a designed window's figures; a designed window's
    // applied member holds the copy rounded to double.
    std::vector<long double> weights;
    // Bench windows stay; the ones the user adds may be removed.
    bool removable = false;
    // A designed window's figures, of its weights before the engine rounds
    // them to double; the bench windows' come from the comparison.
    std::optional<fourier::WindowFigures> figures;
    // Index into kColours while shown in the charts, else -1.
    int colour = -1;
    // The curves, worked out when the window is first shown.
    std::vector<double> shape;
    // Covers the whole spectrum, not just the chosen range, so another choice in m_rangeBox
    // redraws from the cache.
    std::vector<double> response;
};

ComparisonView::ComparisonView(BenchLink& bench, QWidget* owner)
    : QWidget(owner, Qt::Window), m_bench(bench), m_size(bench.engine().SpectrumSize()),
      m_model(new ComparisonModel(this)), m_sorted(new QSortFilterProxyModel(this))
{
    setObjectName(QStringLiteral("ComparisonView"));
    setWindowTitle(QStringLiteral("Window Comparison"));
    auto* charts = new QHBoxLayout;
    buildCharts();
    charts->addWidget(m_shapeChart, 1);
    auto* responseColumn = new QVBoxLayout;
    responseColumn->addWidget(m_rangeBox, 0, Qt::AlignRight);
    responseColumn->addWidget(m_responseChart, 1);
    charts->addLayout(responseColumn, 1);
    buildTable();
    auto* lower = new QHBoxLayout;
    lower->addWidget(buildListPanel());
    lower->addWidget(m_table, 1);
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

    // Needs the list panel built above, since addEntry puts an item into m_list for each window.
    listBenchWindows();
    // Single shot at zero interval: the refresh runs once control is back in the event loop, so
    // several cycles finished before then cost one refresh.
    m_pending.setSingleShot(true);
    m_pending.setInterval(0);
    connect(&m_pending, &QTimer::timeout, this, guarded([this] { refreshSignal(); }));
    connect(&bench, &BenchLink::cycleFinished, this, [this] { cycleFinished(); });
    // On the tab's page: a shortcut of a hidden widget does not fire, so
    // each page's Ctrl+C copies its own table.
    auto* copy = new QShortcut(QKeySequence::Copy, windowsPage);
    connect(copy, &QShortcut::activated, this, [this] { copyTable(); });
    // The entries were added without drawing, so their icons, legends and curves all appear here.
    redrawCharts();
}

ComparisonView::~ComparisonView() = default;

// Sets up the charts and the range box only. Curves come later from redrawCharts, once there are
// entries.
void ComparisonView::buildCharts()
{
    m_shapeChart = newChart(QStringLiteral("Shape (peak = 1) over n"), this);
    m_shapeChart->setObjectName(QStringLiteral("ShapeChart"));
    setRange(m_shapeChart->Scale1X(), 0, m_size - 1);
    // The shape is scaled to a peak of 1, so 1.05 leaves a little air above it, and the part below
    // zero leaves room for weights that go negative.
    setRange(m_shapeChart->Scale1Y(), -0.2, 1.05);
    m_responseChart = newChart(QStringLiteral("Response (dB) over lines"), this);
    // Up to N/2 lines at 32 points each: far more points than columns.
    m_responseChart->SetDecimation(true);
    m_responseChart->setObjectName(QStringLiteral("ResponseChart"));
    setRange(m_responseChart->Scale1Y(), windowplot::kFloorDb, 10);
    m_rangeBox = new QComboBox(this);
    m_rangeBox->setObjectName(QStringLiteral("RangeBox"));
    m_rangeBox->setAccessibleName(QStringLiteral("Response range"));
    // Each item carries its line count as data, which drawResponses reads back instead of parsing
    // the label. The last choice, half the spectrum size, reaches from the first response point.
    for (int lines : {4, 16, 64, m_size / 2})
        m_rangeBox->addItem(QStringLiteral("\u00b1%1 lines").arg(lines), lines);
    // Starts at 16 lines either side. It is set before the connection is made, so building the box
    // does not trigger a redraw.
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
    // Qt sends itemChanged for a new text, icon or font as well as for a new check state. Code
    // here that changes items therefore blocks m_list's signals first, or it would land in
    // itemChanged.
    connect(m_list, &QListWidget::itemChanged, this,
            [this](QListWidgetItem* item) { guarded([this, item] { itemChanged(item); })(); });
    connect(m_removeButton, &QPushButton::clicked, this, guarded([this] { removeSelected(); }));
    // The spec is captured by reference, which holds because the guarded call runs at once, while
    // the signal's argument still exists.
    connect(m_adder, &WindowAdder::requested, this, [this](const fourier::WindowSpec& spec) {
        guarded([this, &spec] { addDesigned(spec); })();
    });
    connect(m_adder, &WindowAdder::refused, m_note, &QLabel::setText);
    return panel;
}

void ComparisonView::buildTable()
{
    m_sorted->setSourceModel(m_model);
    // The model's user role gives raw numbers where the display role gives text, so 10 sorts after
    // 9, and cells without a value come last in ascending order.
    m_sorted->setSortRole(Qt::UserRole);
    m_sorted->setDynamicSortFilter(true);
    m_table = new QTableView(this);
    m_table->setObjectName(QStringLiteral("FiguresTable"));
    m_table->setAccessibleName(QStringLiteral("Figures of merit"));
    m_table->setModel(m_sorted);
    m_table->setSortingEnabled(true);
    // Must follow setSortingEnabled, which sorts by the header's current column at once. Column -1
    // puts the rows back in the order of the list until the user clicks a header.
    m_table->sortByColumn(-1, Qt::AscendingOrder);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->verticalHeader()->hide();
}

// Fills the list with the bench's windows. Their figures member stays empty, which tells
// refreshList to ask the comparison for them.
void ComparisonView::listBenchWindows()
{
    const TFastFourierWgtWin selected = m_bench.engine().WeightingWindow();
    for (const fourier::WindowSpec& spec : fourier::benchWindowSpecs()) {
        Entry entry;
        entry.spec = spec;
        entry.name = QString::fromStdString(fourier::windowSpecText(spec));
        entry.applied.ordinal = spec.bench;
        entry.weights = fourier::windowSpecWeights(spec, std::size_t(m_size));
        const bool first =
            std::find(kFirstShown.begin(), kFirstShown.end(), spec.bench) != kFirstShown.end();
        // The three first windows and the main window's make at most four, so each finds a free
        // colour. If the main window's is one of the three, or no bench window, three are shown.
        addEntry(std::move(entry), first || spec.bench == selected);
    }
}

// Applied as a user-defined window: the engine takes the weights rounded
// to double.
ComparisonView::Entry ComparisonView::designedEntry(const fourier::WindowSpec& spec) const
{
    // Fills only this local entry; the list, the comparison and the charts are left to addEntry
    // and to the refreshes that addDesigned runs after it.
    Entry entry;
    entry.spec = spec;
    entry.name = QString::fromStdString(fourier::windowSpecText(spec));
    entry.weights = fourier::windowSpecWeights(spec, std::size_t(m_size));
    entry.applied = {TFastFourierWgtWin::fwUserDef,
                     std::vector<double>(entry.weights.begin(), entry.weights.end())};
    entry.figures = fourier::windowFigures(entry.weights);
    entry.removable = true;
    return entry;
}

// Adds a window the user designed, then brings the table and charts up to date at once, without
// waiting for the next cycle. A window that is already listed only gets a note.
void ComparisonView::addDesigned(const fourier::WindowSpec& spec)
{
    m_note->clear();
    // Compares whole specs with the bench entries included, so two entries never share one spec
    // through this path.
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
    runChecked([&] { entry = designedEntry(spec); });
    addEntry(std::move(entry), true);
    // Runs the comparison again on the last samples, so that the new row has its errors, and
    // rewrites the table's rows, which addEntry leaves alone.
    runChecked([this] { refreshSignal(); });
    runChecked([this] { redrawCharts(); });
    // A designed window's name may be wider than the bench's.
    m_table->resizeColumnToContents(0);
    // addEntry appends, so back() is the new window. Its colour is still -1 if all were taken; it
    // is listed and measured all the same.
    if (m_entries.back().colour < 0)
        m_note->setText(QStringLiteral("%1 added; at most %2 windows are shown at once, so it is "
                                       "not in the charts.")
                            .arg(m_entries.back().name)
                            .arg(kMaxShown));
}

// Appends a window to m_entries, the comparison and the list together. The table's rows and the
// charts are left to the caller, which must refresh them afterwards.
void ComparisonView::addEntry(Entry entry, bool shown)
{
    // freeColour looks through m_entries, so it is asked before the entry joins them. With no
    // colour left it gives -1, and the box below starts unchecked.
    if (shown)
        entry.colour = freeColour();
    // Name and check state are copied out first, because the entry is moved away before the item
    // is made.
    const QString name = entry.name;
    const bool checked = entry.colour >= 0;
    m_entries.push_back(std::move(entry));
    m_comparison.setWindows(appliedWindows());
    // The item belongs to the list from its construction, so setting its flags and check state
    // would otherwise call itemChanged and redraw the charts for each window.
    const QSignalBlocker quiet(m_list);
    auto* item = new QListWidgetItem(name, m_list);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
    item->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
    item->setToolTip(QStringLiteral("Show in charts"));
}

// Catches up on cycles that finished while the view was hidden; a view that is not stale is shown
// as it stands.
void ComparisonView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (m_stale && !m_pending.isActive())
        m_pending.start();
}

// Hidden, the view only notes that it is out of date. Visible, it starts the timer unless a
// refresh is already waiting.
void ComparisonView::cycleFinished()
{
    m_stale = true;
    if (isVisible() && !m_pending.isActive())
        m_pending.start();
}

// Measures the windows on the bench's last samples with its current harmonic. Without samples the
// update is skipped, but the list and table are still filled, so the windows' names and figures
// appear.
void ComparisonView::refreshSignal()
{
    m_stale = false;
    ++m_signalUpdates;
    const std::span<const double> samples = m_bench.lastSamples();
    if (!samples.empty())
        m_comparison.update(samples, m_bench.settings().harmonic);
    refreshList();
}

// The table's rows and the list's main-window mark, from the comparison.
void ComparisonView::refreshList()
{
    // Looked up at each refresh, so the mark follows a change of window in the main window.
    const int selected = mainWindowEntry();
    std::vector<ComparisonModel::Row> rows;
    rows.reserve(m_entries.size());
    const QSignalBlocker quiet(m_list);
    for (std::size_t e = 0; e < m_entries.size(); ++e) {
        const bool main = int(e) == selected;
        const QString name = m_entries[e].name + (main ? kMainWindowMark : QString());
        QListWidgetItem* item = m_list->item(int(e));
        // Items whose text is unchanged are left alone. The text differs just when the mark comes
        // or goes, so the bold font needs setting only then.
        if (item->text() != name) {
            item->setText(name);
            QFont font = item->font();
            font.setBold(main);
            item->setFont(font);
        }
        const Entry& entry = m_entries[e];
        // A designed window's own figures come first, and the comparison's serve where the entry
        // has none. Rows are built in entry order; sorting is the proxy's work.
        rows.push_back({name, entry.figures ? entry.figures : m_comparison.figures(e),
                        m_comparison.errors(e)});
    }
    m_model->setRows(std::move(rows));
    // Measured once: fitting the columns at every cycle would cost more than
    // the update itself, and the numbers keep their widths.
    if (!m_columnsFitted) {
        m_table->resizeColumnsToContents();
        m_columnsFitted = true;
    }
}

// Turns a click on a check box into a colour taken or given back. A window checked while four
// others hold the colours is unchecked again with a note.
void ComparisonView::itemChanged(QListWidgetItem* item)
{
    Entry& entry = m_entries[std::size_t(m_list->row(item))];
    const bool wanted = item->checkState() == Qt::Checked;
    m_note->clear();
    if (wanted && entry.colour < 0) {
        entry.colour = freeColour();
        if (entry.colour < 0) {
            // Without the blocker, taking the check mark back would call this method again, and
            // that call would clear the note.
            const QSignalBlocker quiet(m_list);
            item->setCheckState(Qt::Unchecked);
            m_note->setText(QStringLiteral("At most %1 windows are shown at once; uncheck one "
                                           "first.")
                                .arg(kMaxShown));
            return;
        }
    } else if (!wanted) {
        // The colour is free from here on: if red is given back, the next window checked gets red
        // when no earlier colour is free.
        entry.colour = -1;
    }
    redrawCharts();
}

// Removes the current row, which is the selected one and need not be checked. No current row (-1)
// and a bench window both end in the same note.
void ComparisonView::removeSelected()
{
    const int row = m_list->currentRow();
    m_note->clear();
    if (row < 0 || !m_entries[std::size_t(row)].removable) {
        m_note->setText(QStringLiteral("Only windows added here can be removed."));
        return;
    }
    // The entry and its list item must both be gone before refreshSignal, which pairs them by
    // index.
    m_entries.erase(m_entries.begin() + row);
    // takeItem hands over ownership of the item, so it has to be deleted here.
    delete m_list->takeItem(row);
    m_comparison.setWindows(appliedWindows());
    refreshSignal();
    redrawCharts();
}

// Brings the list's colour icons, both legends and both charts in line with the entries' colours.
// Call it after any change of a colour or of the set of entries.
void ComparisonView::redrawCharts()
{
    // Setting an icon counts as a change of the item; unblocked, it would call itemChanged, which
    // calls this method again.
    const QSignalBlocker quiet(m_list);
    for (std::size_t e = 0; e < m_entries.size(); ++e) {
        const Entry& entry = m_entries[e];
        m_list->item(int(e))->setIcon(
            entry.colour >= 0 ? swatch(kColours[std::size_t(entry.colour)]) : QIcon());
    }
    std::vector<LegendEntry> legend;
    for (const Entry& entry : m_entries) {
        if (entry.colour >= 0)
            legend.push_back({entry.name, kColours[std::size_t(entry.colour)]});
    }
    m_shapeChart->SetLegend(legend);
    m_responseChart->SetLegend(std::move(legend));
    drawShapes();
    drawResponses();
}

// Draws the weight curve of each window that holds a colour, working it out on first use.
void ComparisonView::drawShapes()
{
    m_shapeChart->ClearPlot();
    for (Entry& entry : m_entries) {
        if (entry.colour < 0)
            continue;
        if (entry.shape.empty())
            entry.shape = windowplot::shape(entry.weights);
        m_shapeChart->SetDataColor(kColours[std::size_t(entry.colour)]);
        for (std::size_t n = 0; n < entry.shape.size(); ++n) {
            // The first point moves the pen without drawing, so a curve is not joined to the end
            // of the one before it.
            if (n == 0)
                m_shapeChart->PenMoveTo(0, entry.shape[0]);
            else
                m_shapeChart->PenDrawTo(double(n), entry.shape[n]);
        }
    }
    m_shapeChart->RefreshPlot();
}

// Draws the part of each response within the chosen number of lines on either side of the centre.
void ComparisonView::drawResponses()
{
    const int lines = m_rangeBox->currentData().toInt();
    setRange(m_responseChart->Scale1X(), -lines, lines);
    m_responseChart->ClearPlot();
    // Index of offset zero. With 32 points a line and a size of 1024 it is 16384; a range of 16
    // lines reaches 512 points each way, so indices 15872 to 16896 are drawn, both ends included.
    const std::size_t centre = std::size_t(windowplot::kPointsPerLine) * std::size_t(m_size) / 2;
    const std::size_t reach = std::size_t(windowplot::kPointsPerLine) * std::size_t(lines);
    for (Entry& entry : m_entries) {
        if (entry.colour < 0)
            continue;
        if (entry.response.empty())
            entry.response = windowplot::responseDb(entry.weights);
        m_responseChart->SetDataColor(kColours[std::size_t(entry.colour)]);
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

// Listed in the order of m_entries, since m_comparison.figures(e) and errors(e) are later read by
// entry index. Hand the result to setWindows whenever an entry is added or removed.
std::vector<AppliedWindow> ComparisonView::appliedWindows() const
{
    std::vector<AppliedWindow> windows;
    windows.reserve(m_entries.size());
    for (const Entry& entry : m_entries)
        windows.push_back(entry.applied);
    return windows;
}

// The entry of the window the main window's engine applies; -1 when it
// applies none of the bench's eight (no weighting, or user-defined).
int ComparisonView::mainWindowEntry() const
{
    const TFastFourierWgtWin ordinal = m_bench.engine().WeightingWindow();
    // The family is tested as well as the ordinal, because a designed window's spec has a bench
    // member too, which must not count as a match.
    const auto main = std::find_if(m_entries.begin(), m_entries.end(), [ordinal](const Entry& e) {
        return e.spec.family == fourier::WindowFamily::Bench && e.spec.bench == ordinal;
    });
    return main == m_entries.end() ? -1 : int(main - m_entries.begin());
}

// Gives the lowest index that no entry holds, or -1 when all are taken. With 0, 1 and 3 in use it
// returns 2.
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

// Builds the table as tab-separated text, a header line first. Rows follow the order on screen, so
// each proxy row is mapped to its source row before its text is read, and plainText leaves out the
// mark of the best value.
QString ComparisonView::tableText() const
{
    QStringList lines;
    QStringList header;
    for (int c = 0; c < m_model->columnCount(); ++c)
        header << m_model->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
    lines << header.join(QLatin1Char('\t'));
    for (int r = 0; r < m_sorted->rowCount(); ++r) {
        const int source = m_sorted->mapToSource(m_sorted->index(r, 0)).row();
        QStringList cells;
        for (int c = 0; c < m_model->columnCount(); ++c)
            cells << m_model->plainText(source, c);
        lines << cells.join(QLatin1Char('\t'));
    }
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

void ComparisonView::copyTable()
{
    QApplication::clipboard()->setText(tableText());
}
