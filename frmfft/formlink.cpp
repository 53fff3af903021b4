#include "frmfft/formlink.h"

#include "benchcore/randomstate.h"
#include "benchcore/windowedtransform.h"
#include "frmfft/exportactions.h"
#include "frmfft/frmfft.h"

FormLink::FormLink(TForm1& form) : BenchLink(&form), m_form(form) {}

BenchSettings FormLink::settings() const
{
    return m_form.settings();
}

std::span<const double> FormLink::lastSamples() const
{
    return m_form.lastSamples();
}

std::span<const double> FormLink::lastWeightedSamples() const
{
    return m_form.lastWeightedSamples();
}

const TFastFourier& FormLink::engine() const
{
    return *m_form.FFT1;
}

QString FormLink::exportFolder() const
{
    return m_form.exportActions().folder();
}

ExportDialogs& FormLink::dialogs() const
{
    return m_form.exportActions().dialogs();
}

void FormLink::apply(const BenchRequest& request)
{
    // A slider's position and its meaning mirror each other.
    m_form.ScrollBar1->setValue(sliderMeaning(request.noise));
    m_form.SBFreq1->setValue(sliderMeaning(request.harmonic));
    // Choosing the type already chosen changes nothing in the window (the
    // spectrum keeps its start caption), so it changes nothing here.
    if (request.specType != m_form.RGSpecType->ItemIndex()) {
        m_form.RGSpecType->SetItemIndex(request.specType);
        m_form.RGSpecTypeClick(nullptr);
    }
    if (request.logY) {
        m_form.CBLogY->setChecked(true);
        m_form.CBLogYClick(nullptr);
    }
    applyWindow(request.window);
}

void FormLink::applyWindow(const fourier::WindowSpec& window)
{
    using fourier::WindowFamily;
    switch (window.family) {
    case WindowFamily::None:
        // As at start: the list shows "None" and nothing is weighted.
        m_form.FormActivate(nullptr);
        return;
    case WindowFamily::Bench:
        m_form.CBoxWind->SetItemIndex(int(window.bench));
        m_form.CBoxWindChange(nullptr);
        return;
    default:
        break;
    }
    // A window the list does not offer is applied as the engine's user window.
    m_form.FormActivate(nullptr);
    windowedtransform::applyWindow(
        *m_form.FFT1,
        windowedtransform::appliedWindow(window, std::size_t(m_form.FFT1->SpectrumSize())));
}

void FormLink::runFirstCycle()
{
    RandomState = RandomStartValue;
    m_form.CalcAndDisplay();
}

TRChart& FormLink::inputChart() const
{
    return *m_form.RChart1;
}

TRChart& FormLink::spectrumChart() const
{
    return *m_form.RChart2;
}

std::string FormLink::chartData(const TRChart& chart) const
{
    return m_form.exportActions().csv(chart);
}
