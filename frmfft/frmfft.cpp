#include "frmfft.h"

#include "exceptionreport.h"
#include "extendedtrig.h"
#include "fpfaults.h"
#include "randomstate.h"

#include <QGuiApplication>
#include <QScreen>

#include <cfloat>
#include <cmath>
#include <cstdint>

static_assert(LDBL_MANT_DIG == 64, "the samples are specified in x87 extended precision");

TForm1* Form1 = nullptr;

namespace {

constexpr int kClientWidth = 939;
constexpr int kClientHeight = 456;
constexpr double kSamplingInterval = 0.001;

// The fast sine and cosine are used only for the sample numbers and harmonics
// whose arguments were checked against sinl and cosl.
bool trigChecked(int sample, int harmonic)
{
    return sample <= fourier::kTrigVerifiedSamples && harmonic >= 0 &&
           harmonic <= fourier::kTrigVerifiedHarmonics;
}

long double signalSine(long double x, bool checked)
{
    return checked ? fourier::extendedSine(x) : sinl(x);
}

long double signalCosine(long double x, bool checked)
{
    return checked ? fourier::extendedCosine(x) : cosl(x);
}

const std::array<const char*, SpecTypeRanges.size()> kSpecTypeCaptions{
    "Magnitude Spectrum",
    "Power Spectrum",
    "Phase Angle",
    "Cosine Terms",
    "Sine Terms",
    "Real Part of Complex Spectrum",
    "Imaginary Part of Complex Spectrum",
};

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

bool isSpecType(int type)
{
    return type >= 0 && type < int(SpecTypeRanges.size());
}

} // namespace

TForm1::TForm1(QWidget* parent) : QWidget(parent)
{
    setupUi(this);
    applyFonts();
    applyChartSettings();
    createEngine();
    connectHandlers();
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint |
                   Qt::WindowCloseButtonHint);
    centreOnScreen();
    ScrollBar1->setFocus();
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
    FFT1->SetSpectrumSize(2048);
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

void TForm1::CalcAndDisplay()
{
    RChart1->ClearPlot();
    RChart1->SetDataColor(clBlue);
    RChart1->PenMoveTo(0, 0);
    FFT1->ClearImaginaryParts();
    runChecked([this] { synthesizeSignal(); });
    RChart1->RefreshPlot();
    runChecked([this] { FFT1->RunForward(); });
    drawSpectrum();
}

void TForm1::synthesizeSignal()
{
    const int N = FFT1->SpectrumSize();
    const int n = 100 - ScrollBar1->value();
    const int m = 100 - SBFreq1->value();
    for (int i = 1; i <= N; ++i) {
        const std::int32_t R = RandomBelow(n);
        const long double noise = (R - 0.5L * n) * 0.06L;
        const bool checked = trigChecked(i, m);
        const long double a = signalSine((0.01L * i) * m, checked);
        const long double b = signalSine(0.075L * i, checked) + a;
        const long double c = signalCosine(0.5L * i, checked) + b;
        const double x = static_cast<double>((c + noise) * 10.0L);
        FFT1->SetSampleReal(i, x);
        RChart1->PenDrawTo(i, x);
    }
}

void TForm1::drawSpectrum()
{
    RChart2->ClearPlot();
    RChart2->SetDataColor(clRed);
    RChart2->PenMoveTo(FFT1->LineFrequency(1, kSamplingInterval), 0);
    runChecked([this] {
        const int lines = FFT1->SpectrumSize() / 2;
        double v = 0;
        for (int j = 1; j <= lines; ++j) {
            v = spectralValue(j, v);
            RChart2->PenDrawTo(FFT1->LineFrequency(j, kSamplingInterval), v);
        }
    });
    RChart2->RefreshPlot();
}

double TForm1::spectralValue(int line, double previous) const
{
    switch (RGSpecType->ItemIndex()) {
    case 0:
        return FFT1->MagnitudeAt(line);
    case 1:
        return FFT1->PowerAt(line);
    case 2:
        return FFT1->PhaseAt(line);
    case 3:
        return FFT1->CosineTermAt(line);
    case 4:
        return FFT1->SineTermAt(line);
    case 5:
        return FFT1->RealPart(line + 1);
    case 6:
        return FFT1->ImagPart(line + 1);
    default:
        return previous;
    }
}

void TForm1::FormActivate(QObject*)
{
    CBoxWind->SetText(QStringLiteral("None"));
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
        CBLogY->setEnabled(t == 0 || t == 1);
        // Linear first: a logarithmic scale would refuse the non-positive ends.
        TRScale& y = RChart2->Scale1Y();
        y.SetLogarithmic(false);
        y.SetRangeLow(SpecTypeRanges[t].RangeLow);
        y.SetRangeHigh(SpecTypeRanges[t].RangeHigh);
        RChart2->SetCaption(QString::fromLatin1(kSpecTypeCaptions[t]));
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
    y.SetRangeLow(RGSpecType->ItemIndex() == 0 ? 0.0001 : 0.000001);
    y.SetLogarithmic(true);
}
