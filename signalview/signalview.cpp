#include "signalview/signalview.h"

#include "converter/averagefigures.h"
#include "converter/sourcespectrum.h"
#include "fourier/windowspec.h"
#include "frmfft/exportdialogs.h"
#include "rchart/rchart.h"
#include "sources/heldrecording.h"
#include "sources/recordingspectrum.h"
#include "sources/signalsource.h"
#include "sources/spectrumaverage.h"
#include "widgetkit/tonesourcetext.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QProgressDialog>
#include <QSpinBox>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace {

const QString kTitle = QStringLiteral("Open Recording");
const QString kSyntheticTitle = QStringLiteral("Synthetic Signal");
// The Source box's items.
enum SourceItem { kRecordingItem, kToneListItem };
// What a new synthetic signal shows until the user says otherwise: a 16-bit
// converter's near full-scale sine, off the lines, at an audio rate.
const QString kDefaultTones = QStringLiteral("1000.3hz:0.99998");
const QString kDefaultNoise = QStringLiteral("none");
const QString kDefaultQuantiser = QStringLiteral("16");
constexpr double kDefaultToneRate = 48000;
// Lowest level the spectrum chart draws, in dBFS (a 24-bit converter's
// noise lies near -150).
constexpr double kFloorDbfs = -200;
// Averages of more segments than this show a progress dialog.
constexpr std::size_t kQuietSegments = 16;
// The progress bar is drawn again at most this often: each drawing costs
// about as much as a short segment's transform, and the eye sees no more.
constexpr int kProgressRepaintMs = 50;
// Windows whose tables and average are kept: a user compares two or three.
constexpr std::size_t kKeptWindows = 3;

// The entry of kept for which matches answers true, moved to the front; or
// a new one made by make at the front, the least recently used dropped past
// kKeptWindows. make may throw, and then kept stays as it was.
template <typename Entry, typename Matches, typename Make>
Entry& kept(std::vector<Entry>& kept, Matches matches, Make make)
{
    auto found = std::ranges::find_if(kept, matches);
    if (found == kept.end()) {
        Entry made = make();
        kept.insert(kept.begin(), std::move(made));
        if (kept.size() > kKeptWindows)
            kept.pop_back();
    } else {
        std::rotate(kept.begin(), found, found + 1);
    }
    return kept.front();
}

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

// As fftbench dynamic prints a figure in its table, so the two read alike.
QString numberText(double value)
{
    return QString::number(value, 'g', 6);
}

// A level to two decimals; one that rounds to zero reads 0.00, not -0.00 (a
// full-scale tone a hair below 0 dBFS is at full scale as far as two
// decimals can tell).
QString levelText(double dbfs)
{
    QString text = QString::number(dbfs, 'f', 2);
    if (text == QLatin1String("-0.00"))
        text.remove(0, 1);
    return text;
}

const QString kNotMeasurable = QStringLiteral("not measurable");

QTableWidgetItem* figureItem(const Figure& figure)
{
    auto* item =
        new QTableWidgetItem(figure.measured() ? numberText(figure.value) : kNotMeasurable);
    if (!figure.measured())
        item->setToolTip(QString::fromStdString(figure.reason));
    return item;
}

// The panel's rows, in the order of fftbench dynamic's table.
enum FigureRow {
    kSnr,
    kSinad,
    kThd,
    kSfdr,
    kSfdrHz,
    kEnob,
    kFloorPerLine,
    kFloorPerHz,
    kFundamentalHz,
    kFundamentalDbfs,
    kLeakage,
    kFigureRows
};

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
    auto* label = new QLabel(caption, layout.parentWidget());
    label->setBuddy(field);
    layout.addWidget(label);
    layout.addWidget(field);
}

// A DynamicFigures that says why for every figure, for settings the
// analysis refused.
DynamicFigures refused(const std::string& why)
{
    DynamicFigures f;
    f.failure = why;
    for (Figure* figure :
         {&f.fundamentalDbfs, &f.snrDb, &f.sinadDb, &f.thdDb, &f.sfdrDb, &f.sfdrHz, &f.enobBits,
          &f.noiseFloorDbfsPerLine, &f.noiseFloorDbfsPerHz, &f.leakageDbc})
        *figure = Figure::notMeasurable(why);
    return f;
}

} // namespace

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
    m_tonesTable->horizontalHeader()->setStretchLastSection(true);
    m_tonesTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    auto* charts = new QHBoxLayout;
    charts->addWidget(m_waveChart, 1);
    charts->addWidget(m_spectrumChart, 1);
    auto* lower = new QHBoxLayout;
    lower->addWidget(m_tonesTable, 1);
    lower->addWidget(figuresPanel(), 2);
    auto* all = new QVBoxLayout(this);
    buildMenu(*all);
    all->addWidget(m_file);
    all->addWidget(controlRow());
    all->addLayout(charts, 3);
    all->addLayout(lower, 2);
    resize(1100, 800);
}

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
    m_figuresTable->setHorizontalHeaderLabels(
        {QStringLiteral("Spectrum"), QStringLiteral("Sine fit (check)")});
    // The fit knows no window and no average: say what it was given.
    m_figuresTable->horizontalHeaderItem(1)->setToolTip(
        QStringLiteral("IEEE 1057 sine fit of the N samples from the first frame (not averaged)"));
    QStringList names;
    for (const char* name : kFigureNames)
        names << QString::fromLatin1(name);
    m_figuresTable->setVerticalHeaderLabels(names);
    m_figuresTable->horizontalHeader()->setStretchLastSection(true);
    m_figuresTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_harmonicsTable = new QTableWidget(0, 3, panel);
    m_harmonicsTable->setObjectName(QStringLiteral("HarmonicsTable"));
    m_harmonicsTable->setAccessibleName(QStringLiteral("Harmonics"));
    m_harmonicsTable->setHorizontalHeaderLabels(
        {QStringLiteral("Order"), QStringLiteral("Frequency (Hz)"), QStringLiteral("Level (dBc)")});
    m_harmonicsTable->horizontalHeader()->setStretchLastSection(true);
    m_harmonicsTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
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

void SignalView::buildControls()
{
    m_file = new QLabel(QStringLiteral("No recording"), this);
    m_file->setObjectName(QStringLiteral("FileLabel"));
    m_channel = new QSpinBox(this);
    m_channel->setObjectName(QStringLiteral("ChannelBox"));
    m_channel->setRange(1, 1);
    m_start = new QDoubleSpinBox(this);
    m_start->setObjectName(QStringLiteral("StartBox"));
    m_start->setDecimals(0);
    m_start->setRange(0, 0);
    m_size = new QComboBox(this);
    m_size->setObjectName(QStringLiteral("SizeBox"));
    for (int N = signalsource::kMinSize; N <= signalsource::kMaxSize; N *= 2)
        m_size->addItem(QString::number(N), N);
    m_size->setCurrentText(QStringLiteral("4096"));
    m_window = new QComboBox(this);
    m_window->setObjectName(QStringLiteral("WindowBox"));
    m_window->setEditable(true);
    for (const fourier::WindowSpec& bench : fourier::benchWindowSpecs())
        m_window->addItem(QString::fromStdString(fourier::windowSpecText(bench)));
    for (const char* designed : {"kaiser:8.6", "chebyshev:100", "hft70", "hft95"})
        m_window->addItem(QString::fromLatin1(designed));
    m_window->setCurrentText(QStringLiteral("hft95"));
    m_average = new QCheckBox(QStringLiteral("Average the whole file"), this);
    m_average->setObjectName(QStringLiteral("AverageBox"));
    m_overlap = new QSpinBox(this);
    m_overlap->setObjectName(QStringLiteral("OverlapBox"));
    m_overlap->setRange(0, 95);
    m_overlap->setValue(50);
    m_overlap->setSuffix(QStringLiteral(" %"));
    m_rate = new QDoubleSpinBox(this);
    m_rate->setObjectName(QStringLiteral("RateBox"));
    m_rate->setRange(1, 1e9);
    m_rate->setDecimals(3);
    m_rate->setValue(48000);
    m_averagesLabel = new QLabel(this);
    m_averagesLabel->setObjectName(QStringLiteral("AveragesLabel"));
    for (QSpinBox* box : {m_channel, m_overlap})
        connect(box, &QSpinBox::valueChanged, this, [this] { refreshFromControls(); });
    connect(m_start, &QDoubleSpinBox::valueChanged, this, [this] { refreshFromControls(); });
    connect(m_size, &QComboBox::currentIndexChanged, this, [this] { refreshFromControls(); });
    connect(m_window, &QComboBox::currentTextChanged, this, [this] { refreshFromControls(); });
    connect(m_average, &QCheckBox::toggled, this, [this] { refreshFromControls(); });
}

QWidget* SignalView::controlRow()
{
    m_source = new QComboBox(this);
    m_source->setObjectName(QStringLiteral("SourceBox"));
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
    const auto edit = [&](const char* name, const QString& text, const QString& tip) {
        auto* field = new QLineEdit(text, row);
        field->setObjectName(QString::fromLatin1(name));
        field->setToolTip(tip);
        connect(field, &QLineEdit::returnPressed, this, [this] { refreshFromControls(); });
        return field;
    };
    m_tonesEdit =
        edit("TonesEdit", kDefaultTones,
             QStringLiteral("Comma-separated tones LINE:AMPLITUDE[:PHASE[:DBC/DBC/...]] (LINE a "
                            "fractional line, or HERTZhz; PHASE in degrees; DBC harmonics 2, 3, "
                            "... in dBc) and dc:VALUE, as fftbench --tones reads them; Enter "
                            "applies"));
    m_tonesEdit->setMinimumWidth(220);
    m_noiseEdit = edit("NoiseModelEdit", kDefaultNoise,
                       QStringLiteral("none, uniform:N (the bench's noise, N 0..100) or "
                                      "gaussian:SIGMA; Enter applies"));
    m_quantiserEdit = edit("QuantiserEdit", kDefaultQuantiser,
                           QStringLiteral("BITS (1..24) or BITS:FULLSCALE, mid-tread and "
                                          "clipping; empty for none; Enter applies"));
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

// What one refresh works out, before any of it is shown.
struct SignalView::Shown
{
    std::vector<toneslist::ReportedTone> tones;
    std::vector<double> magnitudes;
    std::size_t averages = 1;
    double coherentGain = 1;
    DynamicFigures figures;
    SineFit fit;
    std::string clipping;
    std::vector<double> samples;
    std::uint64_t start = 0;
    double sampleRate = 1;
    double fullScale = 1;
    bool defaultWindow = false;
};

QString SignalView::path() const
{
    return m_recording && !m_synthetic ? QString::fromStdString(m_recording->path()) : QString();
}

const signalsource::ToneSource* SignalView::synthetic() const
{
    return m_synthetic.get();
}

bool SignalView::openFile(const QString& path)
{
    std::unique_ptr<Recording> opened;
    try {
        opened = std::make_unique<HeldRecording>(
            openRecording(path.toStdString(), {m_rate->value(), false}));
    } catch (const RecordingError& e) {
        m_dialogs.showError(this, kTitle, QString::fromStdString(e.what()));
        return false;
    }
    if (!refresh(*opened))
        return false;
    m_recording = std::move(opened);
    m_synthetic.reset();
    m_refreshing = true;
    qobject_cast<QStandardItemModel*>(m_source->model())->item(kRecordingItem)->setEnabled(true);
    setSourceBox(false);
    m_channel->setRange(1, m_recording->channels());
    m_channel->setValue(1);
    m_start->setRange(0, double(m_recording->frames() - 1));
    m_refreshing = false;
    describeRecording();
    return true;
}

void SignalView::describeRecording()
{
    m_file->setText(QStringLiteral("%1: %2 channel(s), %3 frames at %4 Hz")
                        .arg(QFileInfo(QString::fromStdString(m_recording->path())).fileName())
                        .arg(m_recording->channels())
                        .arg(m_recording->frames())
                        .arg(m_recording->sampleRate()));
}

bool SignalView::newSynthetic()
{
    if (m_source->currentIndex() != kToneListItem) {
        if (!refreshSynthetic())
            return false;
        m_refreshing = true;
        setSourceBox(true);
        m_refreshing = false;
    }
    m_tonesEdit->setFocus();
    m_tonesEdit->selectAll();
    return true;
}

void SignalView::setSourceBox(bool synthetic)
{
    m_source->setCurrentIndex(synthetic ? kToneListItem : kRecordingItem);
    m_sourceFields->setCurrentIndex(synthetic ? kToneListItem : kRecordingItem);
}

void SignalView::sourceChosen()
{
    if (m_refreshing)
        return;
    const bool synthetic = m_source->currentIndex() == kToneListItem;
    const bool done = synthetic ? refreshSynthetic() : m_recording && refresh(*m_recording);
    if (done && !synthetic) {
        m_synthetic.reset();
        describeRecording();
    }
    // A choice that cannot be shown is undone: the box says what is shown.
    m_refreshing = true;
    setSourceBox(done == synthetic);
    m_refreshing = false;
}

void SignalView::refreshFromControls()
{
    if (m_refreshing)
        return;
    if (m_source->currentIndex() == kToneListItem)
        refreshSynthetic();
    else if (m_recording)
        refresh(*m_recording);
}

bool SignalView::refresh(Recording& recording)
{
    const int N = m_size->currentData().toInt();
    SegmentChoice choice;
    choice.channel = m_recording.get() == &recording ? m_channel->value() - 1 : 0;
    choice.start = std::uint64_t(m_start->value());
    choice.average = m_average->isChecked();
    choice.overlapPercent = m_overlap->value();
    Shown s;
    s.samples.resize(static_cast<std::size_t>(N));
    s.start = choice.start;
    s.sampleRate = recording.sampleRate();
    s.fullScale = recording.fullScale();
    try {
        const fourier::WindowSpec window =
            fourier::parseWindowSpec(m_window->currentText().toStdString());
        s.defaultWindow = window == defaultDynamicWindow();
        SpectrumAverage& average = averageFor(window, N, recordingspectrum::transformFor(choice));
        const std::size_t total =
            choice.average ? spectrumaverage::segmentCount(
                                 recording.frames() - std::min(choice.start, recording.frames()), N,
                                 spectrumaverage::segmentStep(N, choice.overlapPercent))
                           : 1;
        QProgressDialog progress(QStringLiteral("Averaging\u2026"), QStringLiteral("Cancel"), 0,
                                 int(std::min<std::size_t>(total, INT_MAX)), this);
        progress.setWindowModality(Qt::WindowModal);
        progress.setMinimumDuration(total > kQuietSegments ? 0 : 1000000);
        QElapsedTimer sinceDrawn;
        sinceDrawn.start();
        const bool complete =
            recordingspectrum::add(recording, choice, average, [&](std::size_t done, std::size_t) {
                if (total > kQuietSegments) {
                    if (done == 1 || done == total || sinceDrawn.elapsed() >= kProgressRepaintMs) {
                        progress.setValue(int(done));
                        sinceDrawn.restart();
                    }
                    QApplication::processEvents();
                }
                return !progress.wasCanceled();
            });
        if (!complete)
            return false;
        s.tones = toneslist::found(finderFor(average), average, s.sampleRate, s.fullScale,
                                   recording.formatFloor());
        s.magnitudes = average.magnitudes();
        s.averages = average.count();
        s.coherentGain = average.coherentGain();
        recording.read(choice.channel, choice.start, s.samples);
        DynamicSettings settings;
        settings.sampleRate = s.sampleRate;
        settings.fullScale = s.fullScale;
        try {
            s.figures = averagefigures::of(analyzerFor(average.weights()), average, settings);
        } catch (const std::invalid_argument& e) {
            s.figures = refused(e.what());
        }
        if (s.samples == m_samples && s.sampleRate == m_sampleRate && s.fullScale == m_fullScale &&
            !m_synthetic) {
            s.clipping = m_clipping;
            s.fit = m_sineFit;
        } else {
            s.clipping = clippingReason(s.samples, s.fullScale);
            s.fit = fitSine(s.samples, {s.sampleRate, s.fullScale, std::nullopt});
        }
    } catch (const std::exception& e) {
        m_dialogs.showError(this, kTitle, QString::fromStdString(e.what()));
        return false;
    }
    display(std::move(s));
    return true;
}

bool SignalView::refreshSynthetic()
{
    const int N = m_size->currentData().toInt();
    std::unique_ptr<signalsource::ToneSource> source;
    Shown s;
    try {
        source = tonesourcetext::parse(m_tonesEdit->text(), m_noiseEdit->text(),
                                       m_quantiserEdit->text(), N, m_toneRate->value());
        const fourier::WindowSpec window =
            fourier::parseWindowSpec(m_window->currentText().toStdString());
        s.defaultWindow = window == defaultDynamicWindow();
        s.sampleRate = source->sampleRate();
        s.fullScale = source->fullScale();
        // The figures as fftbench dynamic --tones reads them, the tones as
        // measure --tones finds them (one segment's average is that
        // transform's magnitudes bit for bit).
        sourcespectrum::Synthesis synthesis;
        sourcespectrum::synthesise(*source, window, synthesis);
        SpectrumAverage& average = averageFor(window, N);
        average.add(synthesis.samples);
        s.tones = toneslist::found(finderFor(average), average, s.sampleRate, s.fullScale);
        s.magnitudes = average.magnitudes();
        s.coherentGain = average.coherentGain();
        DynamicSettings settings;
        settings.sampleRate = s.sampleRate;
        settings.fullScale = s.fullScale;
        try {
            s.figures = sourcespectrum::figures(analyzerFor(sourcespectrum::weights(synthesis.fft)),
                                                synthesis, settings);
        } catch (const std::invalid_argument& e) {
            s.figures = refused(e.what());
        }
        if (synthesis.clipped > 0)
            s.clipping = QStringLiteral("the quantiser clipped %1 of %2 samples")
                             .arg(synthesis.clipped)
                             .arg(N)
                             .toStdString();
        s.fit = fitSine(synthesis.samples, {s.sampleRate, s.fullScale, std::nullopt});
        s.samples = std::move(synthesis.samples);
    } catch (const std::exception& e) {
        m_dialogs.showError(this, kSyntheticTitle, QString::fromStdString(e.what()));
        return false;
    }
    m_synthetic = std::move(source);
    m_file->setText(
        QStringLiteral("Synthetic: %1, noise %2, %3, %4 Hz")
            .arg(m_tonesEdit->text().trimmed(), m_noiseEdit->text().trimmed(),
                 m_quantiserEdit->text().trimmed().isEmpty()
                     ? QStringLiteral("not quantised")
                     : QStringLiteral("quantiser %1").arg(m_quantiserEdit->text().trimmed()))
            .arg(m_toneRate->value()));
    display(std::move(s));
    return true;
}

const ToneFinder& SignalView::finderFor(const SpectrumAverage& average)
{
    return *kept(
                m_keptFinders,
                [&](const KeptFinder& k) {
                    return k.gain == average.coherentGain() &&
                           std::ranges::equal(k.weights, average.weights());
                },
                [&] {
                    return KeptFinder{{average.weights().begin(), average.weights().end()},
                                      average.coherentGain(),
                                      toneslist::finderFor(average)};
                })
                .finder;
}

const DynamicAnalyzer& SignalView::analyzerFor(std::span<const long double> weights)
{
    return *kept(
                m_keptAnalyzers,
                [&](const KeptAnalyzer& k) { return std::ranges::equal(k.weights, weights); },
                [&] {
                    return KeptAnalyzer{{weights.begin(), weights.end()},
                                        std::make_unique<DynamicAnalyzer>(weights)};
                })
                .analyzer;
}

SpectrumAverage& SignalView::averageFor(const fourier::WindowSpec& window, int N,
                                        SegmentTransform transform)
{
    SpectrumAverage& average =
        *kept(
             m_keptAverages,
             [&](const KeptAverage& k) {
                 return k.size == N && k.window == window &&
                        k.average->segmentTransform() == transform;
             },
             [&] {
                 return KeptAverage{window, N,
                                    std::make_unique<SpectrumAverage>(window, N, transform)};
             })
             .average;
    // What a cancelled or failed refresh added before.
    average.clear();
    return average;
}

void SignalView::display(Shown s)
{
    const int N = int(s.samples.size());
    m_tones = std::move(s.tones);
    m_averages = s.averages;
    m_averagesLabel->setText(QStringLiteral("Averages: %1").arg(s.averages));
    m_figures = std::move(s.figures);
    m_sineFit = std::move(s.fit);
    m_clipping = s.clipping;
    m_sampleRate = s.sampleRate;
    m_fullScale = s.fullScale;
    showWaveform(s.start, s.samples, s.fullScale);
    showFigures(s.defaultWindow ? QString() : m_window->currentText(), s.clipping);

    const double rate = s.sampleRate;
    m_spectrumChart->ClearPlot();
    m_spectrumChart->SetDataColor(clRed);
    m_spectrumChart->Scale1X().SetRange(0, rate / 2);
    m_spectrumChart->Scale1Y().SetRange(kFloorDbfs, 10);
    for (std::size_t k = 0; k < s.magnitudes.size(); ++k) {
        const double level = std::max(
            kFloorDbfs, signalsource::levelDbfs(s.magnitudes[k] / s.coherentGain, s.fullScale));
        const double hertz = double(k) * rate / N;
        if (k == 0)
            m_spectrumChart->PenMoveTo(hertz, level);
        else
            m_spectrumChart->PenDrawTo(hertz, level);
    }
    m_spectrumChart->RefreshPlot();

    m_tonesTable->setRowCount(int(m_tones.size()));
    for (std::size_t t = 0; t < m_tones.size(); ++t) {
        const toneslist::ReportedTone& tone = m_tones[t];
        const QStringList cells{QString::number(tone.frequencyHz, 'f', 3),
                                levelText(tone.levelDbfs), QString::number(tone.amplitude, 'g', 6)};
        for (int c = 0; c < cells.size(); ++c)
            m_tonesTable->setItem(int(t), c, new QTableWidgetItem(cells[c]));
    }
    m_samples = std::move(s.samples);
    emit shown();
}

void SignalView::showWaveform(std::uint64_t start, const std::vector<double>& samples,
                              double fullScale)
{
    const int N = int(samples.size());
    m_waveChart->ClearPlot();
    m_waveChart->SetDataColor(clBlue);
    m_waveChart->Scale1X().SetRange(double(start), double(start) + N - 1);
    m_waveChart->Scale1Y().SetRange(-fullScale, fullScale);
    for (int i = 0; i < N; ++i) {
        const double frame = double(start) + i;
        if (i == 0)
            m_waveChart->PenMoveTo(frame, samples[std::size_t(i)]);
        else
            m_waveChart->PenDrawTo(frame, samples[std::size_t(i)]);
    }
    m_waveChart->RefreshPlot();
}

void SignalView::showFigures(const QString& windowText, const std::string& clipping)
{
    const DynamicFigures& f = m_figures;
    const Figure fundamentalHz =
        f.failure.empty() ? Figure::of(f.fundamentalHz) : Figure::notMeasurable(f.failure);
    const Figure* column[kFigureRows] = {&f.snrDb,
                                         &f.sinadDb,
                                         &f.thdDb,
                                         &f.sfdrDb,
                                         &f.sfdrHz,
                                         &f.enobBits,
                                         &f.noiseFloorDbfsPerLine,
                                         &f.noiseFloorDbfsPerHz,
                                         &fundamentalHz,
                                         &f.fundamentalDbfs,
                                         &f.leakageDbc};
    for (int row = 0; row < kFigureRows; ++row) {
        m_figuresTable->setItem(row, 0, figureItem(*column[row]));
        m_figuresTable->setItem(row, 1, new QTableWidgetItem);
    }
    // The fit gives the tone and what it leaves, nothing of harmonics or spurs.
    const SineFit& fit = m_sineFit;
    const Figure fitHz =
        fit.failure.empty() ? Figure::of(fit.frequencyHz) : Figure::notMeasurable(fit.failure);
    m_figuresTable->setItem(kSinad, 1, figureItem(fit.sinadDb));
    m_figuresTable->setItem(kEnob, 1, figureItem(fit.enobBits));
    m_figuresTable->setItem(kFundamentalHz, 1, figureItem(fitHz));
    m_figuresTable->setItem(kFundamentalDbfs, 1, figureItem(fit.amplitudeDbfs));

    m_harmonicsTable->setRowCount(int(f.harmonics.size()));
    for (std::size_t h = 0; h < f.harmonics.size(); ++h) {
        const HarmonicRow& row = f.harmonics[h];
        m_harmonicsTable->setItem(int(h), 0, new QTableWidgetItem(QString::number(row.order)));
        m_harmonicsTable->setItem(int(h), 1, new QTableWidgetItem(numberText(row.frequencyHz)));
        m_harmonicsTable->setItem(int(h), 2, figureItem(row.levelDbc));
    }

    QStringList notes;
    if (!clipping.empty())
        notes << QStringLiteral("Clipped: %1").arg(QString::fromStdString(clipping));
    if (!windowText.isEmpty()) {
        const QString converter =
            QString::fromStdString(fourier::windowSpecText(defaultDynamicWindow()));
        notes << (f.leakageDbc.measured()
                      ? QStringLiteral("%1 is not the converter window (%2): it leaks %3 dBc "
                                       "of the fundamental past its lobe into the noise.")
                            .arg(windowText, converter, numberText(f.leakageDbc.value))
                      : QStringLiteral("%1 is not the converter window (%2).")
                            .arg(windowText, converter));
    }
    if (!f.failure.empty())
        notes
            << QStringLiteral("Figures not measurable: %1").arg(QString::fromStdString(f.failure));
    m_figuresNote->setText(notes.join(QLatin1Char('\n')));
}
