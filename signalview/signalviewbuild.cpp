// SignalView built: its menu, the source's fields, the charts and the
// tables, and the connections that apply what the user changes.
#include "signalview/signalview.h"
#include "signalview/signalviewparts.h"

#include "fourier/windowspec.h"
#include "rchart/rchart.h"
#include "sources/signalsource.h"
#include "widgetkit/exportdialogs.h"
#include "widgetkit/screenfit.h"

#include <QAbstractItemView>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QScrollArea>
#include <QSize>
#include <QSpinBox>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QTableWidget>
#include <QVBoxLayout>

using namespace signalviewparts;

namespace {

// What a new synthetic signal shows until the user says otherwise: a 16-bit
// converter's near full-scale sine, off the lines, at an audio rate.
const QString kDefaultTones = QStringLiteral("1000.3hz:0.99998");

const QString kDefaultNoise = QStringLiteral("none");

const QString kDefaultQuantiser = QStringLiteral("16");

constexpr double kDefaultToneRate = 48000;

// Both charts come from here, so they zoom, decimate and align their captions alike. The parent
// owns the chart; the caller only places it in a layout, which keeps to the minimum size set here.
TRChart* newChart(const QString& caption, QWidget* parent)
{
    auto* chart = new TRChart(parent);
    chart->SetCaption(caption);
    chart->setMinimumSize(320, 200);
    chart->SetCaptionAnchorHoriz(cahChartLeft);
    chart->SetCaptionAlignment(taLeftJustify);
    // Up to 65536 points across a few hundred columns.
    chart->SetDecimation(true);
    chart->SetMouseAction(maZoom);
    return chart;
}

// Indexed by FigureRow, as is the column array in showFigures(): a new figure needs its entry at
// the same place in all three. An array left one short still compiles, but its last pointer is
// then null, and showFigures() dereferences each of its own.
const char* const kFigureNames[kFigureRows] = {"SNR (dB)",
                                               "SINAD (dB)",
                                               "THD (dBc)",
                                               "SFDR (dB)",
                                               "SFDR spur (Hz)",
                                               "ENOB (bits)",
                                               "Noise floor (dBFS per line)",
                                               "Noise floor (dBFS per Hz)",
                                               "Fundamental (Hz)",
                                               "Fundamental (dBFS)",
                                               "Window leakage (dBc)"};

// field after a caption that is its buddy.
void labelled(QHBoxLayout& layout, const QString& caption, QWidget* field)
{
    // The layout may not be in a widget yet, as in controlRow(), where parentWidget() is null for
    // the shared line. The label then starts without a parent and gets one, together with the
    // field, once that layout is added to one already installed on a widget.
    auto* label = new QLabel(caption, layout.parentWidget());
    label->setBuddy(field);
    layout.addWidget(label);
    layout.addWidget(field);
}

// A read-only table of short texts on one line each, its columns as wide as
// their header and texts, so that no cell is cut short ("not measurable"
// included); a narrow table scrolls sideways instead.
void readOnly(QTableWidget& table)
{
    table.horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    table.setEditTriggers(QAbstractItemView::NoEditTriggers);
    table.setWordWrap(false);
}

} // namespace

// Order matters: buildControls() runs first because controlRow() and the layout below place the
// fields it makes. The widgets start with this window as their parent and move under content or a
// row as the layouts there take them. Qt::Window makes this a window of its own even with an
// owner, which still deletes it.
SignalView::SignalView(ExportDialogs& dialogs, QWidget* owner)
    : QWidget(owner, Qt::Window), m_dialogs(dialogs)
{
    setObjectName(QStringLiteral("SignalView"));
    setWindowTitle(QStringLiteral("Signal"));
    buildControls();
    m_waveChart = newChart(QStringLiteral("Waveform over frames"), this);
    m_waveChart->setObjectName(QStringLiteral("WaveformChart"));
    m_spectrumChart = newChart(QStringLiteral("Spectrum (dBFS) over Hz"), this);
    m_spectrumChart->setObjectName(QStringLiteral("SpectrumChart"));
    m_tonesTable = new QTableWidget(0, 3, this);
    m_tonesTable->setObjectName(QStringLiteral("TonesTable"));
    m_tonesTable->setAccessibleName(QStringLiteral("Tones found"));
    m_tonesTable->setHorizontalHeaderLabels({QStringLiteral("Frequency (Hz)"),
                                             QStringLiteral("Level (dBFS)"),
                                             QStringLiteral("Amplitude")});
    readOnly(*m_tonesTable);
    auto* charts = new QHBoxLayout;
    charts->addWidget(m_waveChart, 1);
    charts->addWidget(m_spectrumChart, 1);
    auto* lower = new QHBoxLayout;
    lower->addWidget(m_tonesTable, 1);
    lower->addWidget(figuresPanel(), 2);
    // Everything under the menu scrolls: on a small screen the window stays
    // within it, and its parts keep their sizes instead of overlapping.
    auto* content = new QWidget(this);
    content->setObjectName(QStringLiteral("SignalContent"));
    auto* all = new QVBoxLayout(content);
    all->addWidget(m_file);
    all->addWidget(controlRow());
    // The height left over by the file line and the controls is shared 3 to 2: of 500 pixels the
    // charts get 300 and the tables 200, as far as their minimum sizes allow.
    all->addLayout(charts, 3);
    all->addLayout(lower, 2);
    auto* window = new QVBoxLayout(this);
    window->setContentsMargins(0, 0, 0, 0);
    buildMenu(*window);
    window->addWidget(screenfit::scrolling(content, QStringLiteral("SignalScroll"), this));
    resize(screenfit::openingSize(*this, QSize(1100, 800)));
}

// The bar goes to the window's outer layout, not into the scrolled content, so it stays in place
// while the rest moves.
void SignalView::buildMenu(QVBoxLayout& layout)
{
    auto* bar = new QMenuBar(this);
    bar->setObjectName(QStringLiteral("SignalMenuBar"));
    QMenu* menu = bar->addMenu(QStringLiteral("&Signal"));
    const auto add = [&](const QString& text, const char* name, const QKeySequence& keys) {
        QAction* action = menu->addAction(text);
        action->setObjectName(QString::fromLatin1(name));
        action->setShortcut(keys);
        // Also when the menu bar is hidden (a native one, or none shown).
        addAction(action);
        return action;
    };
    connect(add(QStringLiteral("&Open Recording\u2026"), "OpenRecordingAction", QKeySequence::Open),
            &QAction::triggered, this, &SignalView::openRequested);
    connect(add(QStringLiteral("&New Synthetic Signal"), "NewSyntheticAction", QKeySequence::New),
            &QAction::triggered, this, [this] { newSynthetic(); });
    menu->addSeparator();
    connect(add(QStringLiteral("&Close"), "CloseAction", QKeySequence(Qt::CTRL | Qt::Key_W)),
            &QAction::triggered, this, &QWidget::close);
    layout.setMenuBar(bar);
}

// The figures table has its rows fixed here and gets new items at each refresh; the harmonics
// table starts empty because the number of harmonics can differ from one refresh to the next.
QWidget* SignalView::figuresPanel()
{
    auto* panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("FiguresPanel"));
    m_figuresNote = new QLabel(panel);
    m_figuresNote->setObjectName(QStringLiteral("FiguresNote"));
    m_figuresNote->setWordWrap(true);
    m_figuresTable = new QTableWidget(kFigureRows, 2, panel);
    m_figuresTable->setObjectName(QStringLiteral("FiguresTable"));
    m_figuresTable->setAccessibleName(QStringLiteral("Converter figures"));
    // These labels create the header items. The tooltip below and showFigures(), which rewrites
    // the text of item 0, rely on horizontalHeaderItem(), which gives null for a section without
    // an item.
    m_figuresTable->setHorizontalHeaderLabels(
        {QStringLiteral("Spectrum"), QStringLiteral("Sine fit (check)")});
    // The fit knows no window and no average: say what it was given.
    m_figuresTable->horizontalHeaderItem(1)->setToolTip(
        QStringLiteral("IEEE 1057 sine fit of the N samples from the first frame (not averaged)"));
    QStringList names;
    for (const char* name : kFigureNames)
        names << QString::fromLatin1(name);
    m_figuresTable->setVerticalHeaderLabels(names);
    readOnly(*m_figuresTable);
    m_harmonicsTable = new QTableWidget(0, 3, panel);
    m_harmonicsTable->setObjectName(QStringLiteral("HarmonicsTable"));
    m_harmonicsTable->setAccessibleName(QStringLiteral("Harmonics"));
    m_harmonicsTable->setHorizontalHeaderLabels(
        {QStringLiteral("Order"), QStringLiteral("Frequency (Hz)"), QStringLiteral("Level (dBc)")});
    readOnly(*m_harmonicsTable);
    auto* tables = new QHBoxLayout;
    tables->addWidget(m_figuresTable, 3);
    tables->addWidget(m_harmonicsTable, 2);
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_figuresNote);
    layout->addLayout(tables, 1);
    return panel;
}

SignalView::~SignalView() = default;

// Sets ranges, items and starting values first and connects last, so that none of these calls
// starts a refresh while the window is half built. m_rate gets no connection here: a CsvRecording
// takes its rate once, in its constructor, so a later change could not reach it.
void SignalView::buildControls()
{
    m_file = new QLabel(QStringLiteral("No recording"), this);
    m_file->setObjectName(QStringLiteral("FileLabel"));
    m_channel = new QSpinBox(this);
    m_channel->setObjectName(QStringLiteral("ChannelBox"));
    m_channel->setRange(1, 1);
    // A double box because a frame number can outgrow the int of a QSpinBox: 2147483647 frames at
    // 48000 Hz are about 12.4 hours. A double holds whole numbers exactly up to 2^53.
    m_start = new QDoubleSpinBox(this);
    m_start->setObjectName(QStringLiteral("StartBox"));
    m_start->setDecimals(0);
    m_start->setRange(0, 0);
    m_size = new QComboBox(this);
    m_size->setObjectName(QStringLiteral("SizeBox"));
    for (int N = signalsource::kMinSize; N <= signalsource::kMaxSize; N *= 2)
        m_size->addItem(QString::number(N), N);
    // This box is not editable, so setCurrentText() selects a matching item and does nothing when
    // there is none: 4096 has to be among the sizes added above.
    m_size->setCurrentText(QStringLiteral("4096"));
    m_window = new QComboBox(this);
    m_window->setObjectName(QStringLiteral("WindowBox"));
    m_window->setEditable(true);
    // What is typed is read when applied, not kept in the list.
    m_window->setInsertPolicy(QComboBox::NoInsert);
    for (const fourier::WindowSpec& bench : fourier::benchWindowSpecs())
        m_window->addItem(QString::fromStdString(fourier::windowSpecText(bench)));
    m_window->addItem(QString::fromStdString(fourier::windowSpecText(defaultDynamicWindow())));
    for (const char* designed : {"kaiser:8.6", "chebyshev:100", "hft70", "hft95"})
        m_window->addItem(QString::fromLatin1(designed));
    // In an editable box this sets the text alone and leaves the current index where it was, so
    // the window has to be read from the text, not from the index.
    m_window->setCurrentText(QStringLiteral("hft95"));
    m_windowText = m_window->currentText();
    m_average = new QCheckBox(QStringLiteral("Average the whole file"), this);
    m_average->setObjectName(QStringLiteral("AverageBox"));
    m_overlap = new QSpinBox(this);
    m_overlap->setObjectName(QStringLiteral("OverlapBox"));
    // Kept below 100, since the step from one block to the next is what the overlap leaves: with N
    // = 4096, 50 % steps 2048 frames and 95 % about 205, while 100 % would never move on.
    m_overlap->setRange(0, 95);
    m_overlap->setValue(50);
    m_overlap->setSuffix(QStringLiteral(" %"));
    m_rate = new QDoubleSpinBox(this);
    m_rate->setObjectName(QStringLiteral("RateBox"));
    // The range has to come before the value: a new box goes up to 99.99 only and would cut 48000
    // down to that. The lower end of 1 keeps the rate above zero.
    m_rate->setRange(1, 1e9);
    m_rate->setDecimals(3);
    m_rate->setValue(48000);
    m_averagesLabel = new QLabel(this);
    m_averagesLabel->setObjectName(QStringLiteral("AveragesLabel"));
    for (QSpinBox* box : {m_channel, m_overlap})
        connect(box, &QSpinBox::valueChanged, this, [this] { refreshFromControls(); });
    connect(m_start, &QDoubleSpinBox::valueChanged, this, [this] { refreshFromControls(); });
    connect(m_size, &QComboBox::currentIndexChanged, this, [this] { refreshFromControls(); });
    // A choice from the list applies at once; typed text (with what the
    // completer adds to it) on Enter or on leaving the field.
    connect(m_window, &QComboBox::currentTextChanged, this, [this] {
        if (!m_windowTyped)
            commitWindow(false);
    });
    // For a typed character textEdited comes before the change of text is announced, so the flag
    // is already set when the handler above tests it, and a half-typed window is not applied.
    connect(m_window->lineEdit(), &QLineEdit::textEdited, this, [this] { m_windowTyped = true; });
    connect(m_window, &QComboBox::activated, this, [this] { commitWindow(true); });
    // Enter sends returnPressed and then editingFinished, so one press calls commitWindow() at
    // least twice, and it has to stand the repeat.
    connect(m_window->lineEdit(), &QLineEdit::returnPressed, this, [this] { commitWindow(true); });
    connect(m_window->lineEdit(), &QLineEdit::editingFinished, this,
            [this] { commitWindow(false); });
    connect(m_average, &QCheckBox::toggled, this, [this] { refreshFromControls(); });
}

QWidget* SignalView::controlRow()
{
    m_source = new QComboBox(this);
    m_source->setObjectName(QStringLiteral("SourceBox"));
    // The items stand in the order of SourceItem, and the pages added below follow it too,
    // recording first. Adding them makes item 0 current; disabling it afterwards leaves it current
    // but stops the user from choosing it. The connection comes later still, so sourceChosen() is
    // not called for this.
    m_source->addItems({QStringLiteral("Recording"), QStringLiteral("Tone list")});
    // Nothing to show as a recording until one is opened.
    qobject_cast<QStandardItemModel*>(m_source->model())->item(kRecordingItem)->setEnabled(false);
    m_sourceFields = new QStackedWidget(this);
    m_sourceFields->addWidget(recordingFields());
    m_sourceFields->addWidget(syntheticFields());
    connect(m_source, &QComboBox::currentIndexChanged, this, [this] { sourceChosen(); });

    // Two lines: the source's own fields under what every source shares, so
    // the window fits a screen 1024 pixels wide (one line needed 1330).
    auto* row = new QWidget(this);
    auto* lines = new QVBoxLayout(row);
    lines->setContentsMargins(0, 0, 0, 0);
    auto* shared = new QHBoxLayout;
    labelled(*shared, QStringLiteral("&Source"), m_source);
    labelled(*shared, QStringLiteral("&N"), m_size);
    labelled(*shared, QStringLiteral("&Window"), m_window);
    shared->addStretch(1);
    lines->addLayout(shared);
    lines->addWidget(m_sourceFields);
    return row;
}

// The fields were made in buildControls() as children of the window. Putting them in this row's
// layout makes them children of the row, so they show and hide with its page of the stack.
QWidget* SignalView::recordingFields()
{
    auto* row = new QWidget(this);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    labelled(*layout, QStringLiteral("&Channel"), m_channel);
    labelled(*layout, QStringLiteral("&First frame"), m_start);
    layout->addWidget(m_average);
    labelled(*layout, QStringLiteral("&Overlap"), m_overlap);
    labelled(*layout, QStringLiteral("&Rate (Hz, CSV and .npy)"), m_rate);
    layout->addWidget(m_averagesLabel);
    layout->addStretch(1);
    return row;
}

QWidget* SignalView::syntheticFields()
{
    auto* row = new QWidget(this);
    // The starting text goes in through the constructor, before applyWhenDone() is given the
    // field, so filling in a default does not count as a change by the user.
    const auto edit = [&](const char* name, const QString& text, const QString& tip) {
        auto* field = new QLineEdit(text, row);
        field->setObjectName(QString::fromLatin1(name));
        field->setToolTip(tip);
        applyWhenDone(*field);
        return field;
    };
    m_tonesEdit =
        edit("TonesEdit", kDefaultTones,
             QStringLiteral("Comma-separated tones LINE:AMPLITUDE[:PHASE[:DBC/DBC/...]] (LINE a "
                            "fractional line, or HERTZhz; PHASE in degrees; DBC harmonics 2, 3, "
                            "... in dBc) and dc:VALUE, as fftbench --tones reads them; Enter or "
                            "leaving the field applies"));
    m_tonesEdit->setMinimumWidth(220);
    m_noiseEdit = edit("NoiseModelEdit", kDefaultNoise,
                       QStringLiteral("none, uniform:N (the bench's noise, N 0..100) or "
                                      "gaussian:SIGMA; Enter or leaving the field "
                                      "applies"));
    m_quantiserEdit = edit("QuantiserEdit", kDefaultQuantiser,
                           QStringLiteral("BITS (1..24) or BITS:FULLSCALE, mid-tread and "
                                          "clipping; empty for none; Enter or leaving the "
                                          "field applies"));
    m_toneRate = new QDoubleSpinBox(row);
    m_toneRate->setObjectName(QStringLiteral("ToneRateBox"));
    m_toneRate->setRange(1, 1e9);
    m_toneRate->setDecimals(3);
    m_toneRate->setValue(kDefaultToneRate);
    // One refresh for the number typed, not one per digit.
    m_toneRate->setKeyboardTracking(false);
    connect(m_toneRate, &QDoubleSpinBox::valueChanged, this, [this] { refreshFromControls(); });
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    labelled(*layout, QStringLiteral("&Tones"), m_tonesEdit);
    labelled(*layout, QStringLiteral("No&ise"), m_noiseEdit);
    labelled(*layout, QStringLiteral("&Quantiser"), m_quantiserEdit);
    labelled(*layout, QStringLiteral("R&ate (Hz)"), m_toneRate);
    layout->addStretch(1);
    return row;
}
