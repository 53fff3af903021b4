// ComparisonView's windows: the bench's and the designed ones in its list,
// which of them are shown, and their shapes and responses in the charts.
#include "comparison/comparisonentry.h"
#include "comparison/comparisonview.h"

#include "benchcore/fpfaults.h"
#include "benchcore/testsignal.h"
#include "benchcore/windowplot.h"
#include "fourier/windownames.h"
#include "frmfft/benchlink.h"
#include "rchart/rchart.h"
#include "widgetkit/curvepalette.h"

#include <QComboBox>
#include <QIcon>
#include <QLabel>
#include <QListWidget>
#include <QListWidgetItem>
#include <QPixmap>
#include <QSignalBlocker>
#include <QTableView>

#include <algorithm>
#include <array>

namespace {

static_assert(ComparisonView::kMaxShown <= int(curvepalette::kColours.size()),
              "a colour of its own for every shown window");

// Windows shown when the comparison first opens, besides the main window's.
constexpr std::array kFirstShown{TFastFourierWgtWin::fwRectangle, TFastFourierWgtWin::fwHamming,
                                 TFastFourierWgtWin::fwBlkmHarris};

const QString kMainWindowMark = QStringLiteral(" (main window)");

QIcon swatch(TColor colour)
{
    QPixmap pixmap(12, 12);
    pixmap.fill(toQColor(colour));
    return QIcon(pixmap);
}

} // namespace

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
