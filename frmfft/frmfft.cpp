#include "frmfft/frmfft.h"

#include "benchcore/fpfaults.h"
#include "benchcore/randomstate.h"
#include "benchcore/testsignal.h"
#include "benchcore/windowedtransform.h"
#include "frmfft/chartreadouts.h"
#include "frmfft/chartsummary.h"
#include "frmfft/comboaccessible.h"
#include "frmfft/exceptionreport.h"
#include "frmfft/exportactions.h"
#include "frmfft/formlink.h"
#include "frmfft/measurementpanel.h"
#include "frmfft/slideraccessible.h"

#include "fourier/windownames.h"
#include "rchart/chartmenu.h"

#include <QAction>
#include <QGuiApplication>
#include <QScreen>
#include <QShortcut>

#include <algorithm>
#include <array>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <span>

static_assert(LDBL_MANT_DIG == 64, "the samples are specified in x87 extended precision");

TForm1* Form1 = nullptr;

namespace {

constexpr int kClientWidth = 939;
constexpr int kClientHeight = 456;
QFont windowFont(int pixelSize)
{
    QFont font;
    font.setFamilies({QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")});
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(pixelSize);
    return font;
}

void configureScale(TRScale& scale, TScaleLocation location, double low, double high,
                    const QFont& font)
{
    scale.SetScaleLocation(location);
    scale.SetVisible(true);
    scale.SetLogarithmic(false);
    scale.SetMinRange(1e-10);
    scale.SetRangeLow(low);
    scale.SetRangeHigh(high);
    scale.SetLabelType(ftNum);
    scale.SetDecPlaces(-2);
    scale.SetMinTicks(3);
    scale.SetShortTicks(false);
    scale.SetScaleColor(clBlack);
    scale.SetFont(font);
    scale.SetFontColor(clWindowText);
}

void hideFurtherScales(TRChart& chart)
{
    for (TRScale* scale : {&chart.Scale2X(), &chart.Scale2Y(), &chart.Scale3X(), &chart.Scale3Y(),
                           &chart.Scale4X(), &chart.Scale4Y()})
        scale->SetVisible(false);
}

} // namespace

TForm1::TForm1(QWidget* parent) : QWidget(parent)
{
    setupUi(this);
    describeControls();
    applyFonts();
    applyChartSettings();
    createEngine();
    enableChartReadouts(*RChart1, *RChart2, *FFT1);
    connectHandlers();
    m_exportActions =
        new ExportActions(*this, {*RChart1, *RChart2, *FFT1, [this] { return settings(); }});
    m_panel = new MeasurementPanel(MeasurementFigures, MeasurementTable, this);
    m_link = new FormLink(*this);
    offerComparison();
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint |
                   Qt::WindowCloseButtonHint);
    centreOnScreen();
    ScrollBar1->setFocus();
}

TForm1::~TForm1()
{
    // Qt deletes the controls after this part of the form is gone; a control
    // that reports a change while it is torn down must not reach a handler.
    for (QObject* child : findChildren<QObject*>())
        disconnect(child, nullptr, this, nullptr);
}

// What a screen reader announces for each control. The charts are named by
// their captions; their summaries are worked out only when a client asks.
void TForm1::describeControls()
{
    readSliderByMeaning(ScrollBar1);
    readSliderByMeaning(SBFreq1);
    ScrollBar1->setAccessibleName(QStringLiteral("Noise level"));
    ScrollBar1->setAccessibleDescription(
        QStringLiteral("Range n of the uniform noise added to the test signal, 0 to 100"));
    SBFreq1->setAccessibleName(QStringLiteral("Frequency"));
    SBFreq1->setAccessibleDescription(
        QStringLiteral("Harmonic m of the variable sine, 0.01 m radians per sample, 0 to 100"));
    readComboByName(CBoxWind);
    CBoxWind->setAccessibleName(QStringLiteral("Weighting window"));
    CBoxWind->setAccessibleDescription(
        QStringLiteral("Window function applied to the samples before the transform"));
    RGSpecType->setAccessibleName(RGSpecType->title().trimmed());
    RGSpecType->setAccessibleDescription(QStringLiteral("Quantity the spectrum chart shows"));
    CBLogY->setAccessibleName(CBLogY->text());
    CBLogY->setAccessibleDescription(QStringLiteral("Logarithmic Y axis for the spectrum chart"));
    RChart1->SetAccessibleSummary([this] { return chartsummary::signalSummary(RChart1->Items()); });
    RChart2->SetAccessibleSummary(
        [this] { return chartsummary::spectrumSummary(RChart2->Items()); });
}

void TForm1::applyFonts()
{
    // The description can give fonts in points only; the layout is in pixels.
    setFont(windowFont(13));
    QFont title = windowFont(23);
    title.setBold(true);
    Label3->setFont(title);
}

void TForm1::applyChartSettings()
{
    const QFont scaleFont = windowFont(13);
    configureScale(RChart1->Scale1X(), slBottom, 0, 500, scaleFont);
    configureScale(RChart1->Scale1Y(), slLeft, -40, 40, scaleFont);
    configureScale(RChart2->Scale1X(), slBottom, 0, 200, scaleFont);
    configureScale(RChart2->Scale1Y(), slLeft, 0, 10, scaleFont);
    hideFurtherScales(*RChart1);
    hideFurtherScales(*RChart2);
}

void TForm1::createEngine()
{
    FFT1 = new TFastFourier(this);
    FFT1->setObjectName(QStringLiteral("FFT1"));
    FFT1->SetSpectrumSize(testsignal::kSamples);
    FFT1->SetWeightingWindow(TFastFourierWgtWin::fwRectangle);
}

void TForm1::connectHandlers()
{
    connect(ScrollBar1, &QScrollBar::valueChanged, this,
            guarded([this] { ScrollBar1Change(ScrollBar1); }));
    connect(SBFreq1, &QScrollBar::valueChanged, this, guarded([this] { SBFreq1Change(SBFreq1); }));
    connect(CBoxWind, &TComboBox::Change, this, guarded([this] { CBoxWindChange(CBoxWind); }));
    connect(RGSpecType, &TRadioGroup::Click, this,
            guarded([this] { RGSpecTypeClick(RGSpecType); }));
    connect(CBLogY, &QCheckBox::clicked, this, guarded([this] { CBLogYClick(CBLogY); }));
}

BenchLink& TForm1::link() const
{
    return *m_link;
}

// F3 and the last entry of both charts' menus ask for the comparison; the
// form does not know the view, so it only passes the request on.
void TForm1::offerComparison()
{
    const auto request = [this] { emit m_link->comparisonRequested(); };
    auto* f3 = new QShortcut(QKeySequence(Qt::Key_F3), this);
    f3->setContext(Qt::WindowShortcut);
    connect(f3, &QShortcut::activated, this, guarded(request));
    for (TRChart* chart : {RChart1, RChart2}) {
        ChartMenu* menu = chart->contextMenu();
        menu->addSeparator();
        QAction* compare = menu->addAction(QStringLiteral("Compare Windows\u2026"));
        compare->setObjectName(QStringLiteral("CompareWindowsAction"));
        connect(compare, &QAction::triggered, this, guarded(request));
        // A recording is looked at beside the bench, never in it: the form
        // only passes the request on, as for the comparison, whose entry
        // stays last.
        auto* open = new QAction(QStringLiteral("Open Recording\u2026"), menu);
        open->setObjectName(QStringLiteral("OpenRecordingAction"));
        open->setShortcut(QKeySequence::Open);
        menu->insertAction(compare, open);
        connect(open, &QAction::triggered, this,
                guarded([this] { emit m_link->recordingRequested(); }));
    }
}

void TForm1::centreOnScreen()
{
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    move(screen.x() + (screen.width() - width()) / 2,
         screen.y() + (screen.height() - height()) / 2);
}

bool TForm1::event(QEvent* event)
{
    const bool handled = QWidget::event(event);
    if (event->type() == QEvent::WindowActivate && !m_activated) {
        m_activated = true;
        FormActivate(this);
    }
    return handled;
}

void TForm1::changeEvent(QEvent* event)
{
    // The window cannot be resized by dragging, but it can be maximised; the
    // controls keep their places either way.
    if (event->type() == QEvent::WindowStateChange) {
        if (isMaximized())
            setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        else
            setMaximumSize(kClientWidth, kClientHeight);
    }
    QWidget::changeEvent(event);
}

BenchSettings TForm1::settings() const
{
    return {sliderMeaning(ScrollBar1->value()), sliderMeaning(SBFreq1->value()),
            CBoxWind->ItemIndex(), RGSpecType->ItemIndex(),
            CBLogY->isEnabled() && CBLogY->isChecked()};
}

void TForm1::CalcAndDisplay()
{
    const BenchSettings now = settings();
    RChart1->ClearPlot();
    RChart1->SetDataColor(clBlue);
    RChart1->PenMoveTo(0, 0);
    runChecked([&] { synthesizeSignal(now); });
    RChart1->RefreshPlot();
    runChecked([this] { weightAndTransform(); });
    drawSpectrum(now);
    runChecked([&] { m_panel->refresh(*FFT1, now, m_weighted); });
    // Once the panel shows the cycle: the views beside the form listen.
    emit m_link->cycleFinished();
}

void TForm1::synthesizeSignal(const BenchSettings& now)
{
    const auto N = std::size_t(FFT1->SpectrumSize());
    const int n = now.noise;
    const int m = now.harmonic;
    // The sines change only with N and the harmonic, and cost far more than
    // the noise: they are evaluated again only then. The cycle then
    // allocates nothing.
    if (m_waves.size() != N || m_wavesHarmonic != m) {
        m_wavesHarmonic = -1;
        m_waves.resize(N);
        testsignal::fillWaves(1, m, m_waves);
        m_wavesHarmonic = m;
    }
    m_lastSamples.resize(N);
    for (std::size_t i = 0; i < N; ++i) {
        // Drawn in sample order, as fillSamples draws.
        const double sample = testsignal::withNoise(m_waves[i], RandomBelow(n), n);
        m_lastSamples[i] = sample;
        RChart1->PenDrawTo(int(i) + 1, sample);
    }
}

void TForm1::weightAndTransform()
{
    // Whoever changes the engine's window or size does it on FFT1 directly,
    // so the window is prepared again only when what FFT1 applies differs.
    const int N = FFT1->SpectrumSize();
    const TFastFourierWgtWin ordinal = FFT1->WeightingWindow();
    const std::span<const double> user = ordinal == TFastFourierWgtWin::fwUserDef
                                             ? std::span<const double>(FFT1->UserWindow())
                                             : std::span<const double>();
    if (N != m_preparedSize || ordinal != m_prepared.window.ordinal ||
        !std::ranges::equal(user, m_prepared.window.userWeights)) {
        m_prepared = windowedtransform::preparedWindow(
            {ordinal, std::vector<double>(user.begin(), user.end())}, std::size_t(N));
        m_preparedSize = N;
    }
    windowedtransform::transformPrepared(*FFT1, m_prepared, m_lastSamples, m_weighted);
}

void TForm1::drawSpectrum(const BenchSettings& now)
{
    RChart2->ClearPlot();
    RChart2->SetDataColor(clRed);
    const auto lines = std::size_t(FFT1->SpectrumSize() / 2);
    // The lines' frequencies change only with N.
    if (m_lineFrequencies.size() != lines) {
        m_lineFrequencies.resize(lines);
        for (std::size_t j = 1; j <= lines; ++j)
            m_lineFrequencies[j - 1] = FFT1->LineFrequency(int(j), testsignal::kSamplingInterval);
    }
    RChart2->PenMoveTo(FFT1->LineFrequency(1, testsignal::kSamplingInterval), 0);
    runChecked([&] {
        const int t = now.specType;
        // With no type selected every line is drawn at 0.
        double v = 0;
        for (std::size_t j = 1; j <= lines; ++j) {
            if (isSpecType(t))
                v = SpecTypes[t].ReadOut(*FFT1, int(j));
            RChart2->PenDrawTo(m_lineFrequencies[j - 1], v);
        }
    });
    RChart2->RefreshPlot();
}

void TForm1::FormActivate(QObject*)
{
    CBoxWind->SetText(QString::fromLatin1(fourier::kNoWindowName.data(),
                                          qsizetype(fourier::kNoWindowName.size())));
    CalcAndDisplay();
}

void TForm1::ScrollBar1Change(QObject*)
{
    CalcAndDisplay();
}

void TForm1::SBFreq1Change(QObject*)
{
    CalcAndDisplay();
}

void TForm1::CBoxWindChange(QObject*)
{
    // No selection (-1) becomes 255, which the engine treats as no weighting.
    const auto ordinal = static_cast<std::uint8_t>(CBoxWind->ItemIndex());
    FFT1->SetWeightingWindow(static_cast<TFastFourierWgtWin>(ordinal));
    CalcAndDisplay();
}

void TForm1::RGSpecTypeClick(QObject*)
{
    const int t = RGSpecType->ItemIndex();
    if (isSpecType(t)) {
        CBLogY->setEnabled(SpecTypes[t].LogAxis);
        // Linear first: a logarithmic scale would refuse the non-positive ends.
        TRScale& y = RChart2->Scale1Y();
        y.SetLogarithmic(false);
        y.SetRangeLow(SpecTypeRanges[t].RangeLow);
        y.SetRangeHigh(SpecTypeRanges[t].RangeHigh);
        RChart2->SetCaption(QString::fromLatin1(SpecTypes[t].Caption));
        if (CBLogY->isEnabled() && CBLogY->isChecked())
            switchToLogAxis();
    }
    CalcAndDisplay();
}

void TForm1::CBLogYClick(QObject*)
{
    if (CBLogY->isEnabled() && CBLogY->isChecked())
        switchToLogAxis();
    else
        RChart2->Scale1Y().SetLogarithmic(false);
    CalcAndDisplay();
}

void TForm1::switchToLogAxis()
{
    // The low end must be positive before the scale accepts the switch.
    TRScale& y = RChart2->Scale1Y();
    const int t = RGSpecType->ItemIndex();
    y.SetRangeLow(isSpecType(t) ? SpecTypes[t].LogLow : DefaultLogLow);
    y.SetLogarithmic(true);
}
