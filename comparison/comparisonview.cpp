// ComparisonView built: its charts, the list of windows, the estimates'
// tables, the signal's row and the Accuracy page, wired to what the user
// changes; the table's text for the clipboard.
#include "comparison/comparisonview.h"
#include "comparison/comparisonentry.h"

#include "accuracy/accuracypage.h"
#include "benchcore/fpfaults.h"
#include "benchcore/testsignal.h"
#include "benchcore/windowplot.h"
#include "comparison/windowadder.h"
#include "frmfft/benchlink.h"
#include "rchart/rchart.h"
#include "signalview/recordingopener.h"
#include "signalview/signalview.h"
#include "widgetkit/exceptionreport.h"
#include "widgetkit/frozencolumntable.h"
#include "widgetkit/screenfit.h"
#include "widgetkit/tabletext.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QListWidgetItem>
#include <QPushButton>
#include <QScrollArea>
#include <QShortcut>
#include <QShowEvent>
#include <QSize>
#include <QSortFilterProxyModel>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// A tone list to start from: a strong tone and a weak one 30 lines off, in a
// little noise, at the bench's N and rate.
const QString kDefaultTones = QStringLiteral("100.3:1,130.7:0.01");
const QString kDefaultNoise = QStringLiteral("gaussian:1e-4");
constexpr int kDefaultSize = 2048;
constexpr double kDefaultRate = 1000;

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

// Builds the view in an order its helpers depend on: buildCharts makes the range box placed above
// the response chart, buildTable makes the estimator box and both tables, and buildSourceRow makes
// m_toneFields, so each has to run before the line that lays its widgets out. The charts are drawn
// last, once the list has its windows.
ComparisonView::ComparisonView(BenchLink& bench, QWidget* owner, RecordingOpener* recordings)
    : QWidget(owner, Qt::Window), m_bench(bench), m_size(bench.engine().SpectrumSize()),
      m_model(new ComparisonModel(this)), m_sorted(new QSortFilterProxyModel(this))
{
    // Set before buildSourceRow runs, which connects to the Signal window's opener only if it is
    // known by then.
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
    // The page scrolls on a screen too small for its charts and tables.
    m_tabs = new QTabWidget(this);
    m_tabs->addTab(screenfit::scrolling(windowsPage, QStringLiteral("WindowsScroll"), this),
                   QStringLiteral("Windows"));
    m_accuracyPage = new AccuracyPage(bench, m_tabs);
    m_tabs->addTab(m_accuracyPage, QStringLiteral("Accuracy"));
    (new QVBoxLayout(this))->addWidget(m_tabs);
    resize(screenfit::openingSize(*this, QSize(1100, 720)));

    listBenchWindows();
    // A single shot at zero interval runs refreshSignal once, when control returns to the event
    // loop. cycleFinished and showEvent both test isActive first, so three cycles finished in one
    // go give one refresh.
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
    // Flat-top windows dip below zero towards their ends, which an axis starting at 0 would cut
    // off.
    m_shapeChart->Scale1Y().SetRange(-0.2, 1.05);
    m_responseChart = newChart(QStringLiteral("Response (dB) over lines"), this);
    // Up to N/2 lines at 32 points each: far more points than columns.
    m_responseChart->SetDecimation(true);
    m_responseChart->setObjectName(QStringLiteral("ResponseChart"));
    m_responseChart->Scale1Y().SetRange(windowplot::kFloorDb, 10);
    m_rangeBox = new QComboBox(this);
    m_rangeBox->setObjectName(QStringLiteral("RangeBox"));
    m_rangeBox->setAccessibleName(QStringLiteral("Response range"));
    // Each item carries its number of lines as data beside the text, so nothing has to be parsed
    // back. The last range is half the size, the whole of one side of the spectrum: 1024 lines for
    // N = 2048.
    for (int lines : {4, 16, 64, m_size / 2})
        m_rangeBox->addItem(QStringLiteral("\u00b1%1 lines").arg(lines), lines);
    // Chosen before the connection is made, so the half-built view does not redraw; the
    // constructor draws once at its end.
    m_rangeBox->setCurrentIndex(1);
    connect(m_rangeBox, &QComboBox::currentIndexChanged, this, guarded([this] { redrawCharts(); }));
}

// Builds the column beside the tables and returns it for the constructor to lay out. The panel
// owns the widgets and the members only point at them. The note at the bottom also shows why
// WindowAdder refused a window.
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
    // Qt sends itemChanged for changes made by code too, not only for a user's tick, so code that
    // edits an item has to block the signal or expect this call.
    connect(m_list, &QListWidget::itemChanged, this,
            [this](QListWidgetItem* item) { guarded([this, item] { itemChanged(item); })(); });
    connect(m_removeButton, &QPushButton::clicked, this, guarded([this] { removeSelected(); }));
    // The guarded call is made on the spot, within the signal, so the reference to spec is not
    // used after the argument is gone.
    connect(m_adder, &WindowAdder::requested, this, [this](const fourier::WindowSpec& spec) {
        guarded([this, &spec] { addDesigned(spec); })();
    });
    connect(m_adder, &WindowAdder::refused, m_note, &QLabel::setText);
    return panel;
}

void ComparisonView::buildTable()
{
    // The table reads the model through m_sorted, so once sorted a row of the view is not the
    // model's row and has to be mapped through the proxy. Sorting by Qt::UserRole compares
    // numbers; as text, "10" would come before "9".
    m_sorted->setSourceModel(m_model);
    m_sorted->setSortRole(Qt::UserRole);
    m_sorted->setDynamicSortFilter(true);
    m_table = new FrozenColumnTable(this);
    m_table->setObjectName(QStringLiteral("FiguresTable"));
    m_table->setAccessibleName(QStringLiteral("Figures of merit"));
    m_table->setModel(m_sorted);
    m_table->setSortingEnabled(true);
    // setSortingEnabled sorts at once by the header's current section; column -1 afterwards takes
    // that back and keeps the model's order until a header is clicked.
    m_table->sortByColumn(-1, Qt::AscendingOrder);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->verticalHeader()->hide();

    m_estimatorBox = new QComboBox(this);
    m_estimatorBox->setObjectName(QStringLiteral("EstimatorBox"));
    m_estimatorBox->setAccessibleName(QStringLiteral("Estimator on this signal"));
    // Filled before it is connected: the first item added to an empty box becomes current and
    // would run the handler before the list panel exists. The kind travels in the item's data, so
    // the handler does not depend on the order of the items.
    for (const EstimatorKind kind : kEstimatorKinds)
        m_estimatorBox->addItem(QString::fromLatin1(estimatorkind::name(kind).data()), int(kind));
    connect(m_estimatorBox, &QComboBox::currentIndexChanged, this, guarded([this] {
                const auto kind = EstimatorKind(m_estimatorBox->currentData().toInt());
                // Both comparisons take the estimator, whichever is shown, so a later change of
                // signal needs no second setting.
                m_comparison.setEstimator(kind);
                m_sourceComparison.setEstimator(kind);
                refreshList();
            }));
    // No rows yet: refreshBest sets their count, one per component or tone. The six columns follow
    // the order of the cells bestCells returns.
    m_bestTable = new QTableWidget(0, 6, this);
    m_bestTable->setObjectName(QStringLiteral("BestPairTable"));
    m_bestTable->setAccessibleName(QStringLiteral("Best window and estimator per component"));
    m_bestTable->setHorizontalHeaderLabels(
        {QStringLiteral("Component"), QStringLiteral("Best window"), QStringLiteral("Estimator"),
         QStringLiteral("Error (lines)"), QStringLiteral("Error (%)"), QStringLiteral("Why")});
    m_bestTable->horizontalHeaderItem(1)->setToolTip(
        QStringLiteral("The window and estimator whose frequency estimate came nearest the "
                       "truth, over every listed window and every estimator"));
    m_bestTable->horizontalHeader()->setStretchLastSection(true);
    m_bestTable->setWordWrap(false);
    m_bestTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_bestTable->verticalHeader()->hide();
}

// Catches up on cycles that finished while the view was hidden, which cycleFinished only noted. If
// none did, showing the view again computes nothing.
void ComparisonView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (m_stale && !m_pending.isActive())
        m_pending.start();
}

// Returns the row with the box and the note, and leaves the tone fields in m_toneFields as a
// second result. Their parent is the view, not the row, because the constructor lays them out on a
// line of their own.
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
    // The helper's reference captures end with this method, while the connection inside keeps only
    // this. applySource reads all the fields anew, so Enter in one also applies text typed into
    // the others. The order of the calls is the order of the fields from left to right.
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
    // The default must be one of the doubled sizes above: on a box that cannot be edited,
    // setCurrentText leaves the selection alone when no item matches.
    m_sizeBox->setCurrentText(QString::number(kDefaultSize));
    auto* sizeLabel = new QLabel(QStringLiteral("&N"), m_toneFields);
    sizeLabel->setBuddy(m_sizeBox);
    fields->addWidget(sizeLabel);
    fields->addWidget(m_sizeBox);
    m_rateEdit = edit("SourceRateEdit", QStringLiteral("R&ate (Hz)"), QString::number(kDefaultRate),
                      QStringLiteral("Hertz; Enter applies"));
    fields->addStretch(1);
    // Starts hidden to match the box, whose first item is the main window; sourceChosen shows and
    // hides it from then on.
    m_toneFields->hide();
    m_sourceNote = new QLabel(row);
    m_sourceNote->setObjectName(QStringLiteral("SourceNote"));
    m_sourceNote->setWordWrap(true);
    layout->addWidget(m_sourceNote, 1);

    // Connected once both boxes have their first choices, so filling them applies nothing.
    connect(m_sourceBox, &QComboBox::currentIndexChanged, this,
            guarded([this] { sourceChosen(); }));
    connect(m_sizeBox, &QComboBox::currentIndexChanged, this, guarded([this] { applySource(); }));
    // Without an opener the third choice stays in the box, and readSignalWindow answers it with
    // its note.
    if (m_recordings) {
        const auto follow = [this](SignalView* view) {
            // A new signal in the Signal window is read at once only while it is the chosen
            // source. Otherwise it can be ignored, since choosing it later reads the window
            // afresh.
            connect(view, &SignalView::shown, this, guarded([this] {
                        if (source() == SignalChoice::signalWindow)
                            applySource();
                    }));
        };
        // The Signal window is made on its first use; follow it from then on.
        connect(m_recordings, &RecordingOpener::viewMade, this, follow);
        // A view made earlier was announced before this connection existed, so it is followed here
        // directly.
        if (SignalView* view = m_recordings->view())
            follow(view);
    }
    return row;
}

QString ComparisonView::tableText() const
{
    // Reading through the proxy copies the rows in the order shown, and PlainTextRole leaves out
    // the best mark.
    return tabletext::tabSeparated(*m_sorted, ComparisonModel::PlainTextRole);
}

void ComparisonView::copyTable()
{
    QApplication::clipboard()->setText(tableText());
}
