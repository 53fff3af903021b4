#include "app/benchrun.h"

#include "analysis/benchsettings.h"
#include "analysis/randomstate.h"
#include "frmfft/frmfft.h"

#include <algorithm>

BenchRun::BenchRun(const RunSettings& settings) : m_form(std::make_unique<TForm1>())
{
    Form1 = m_form.get();
    // Shown so that every widget is laid out as on screen, yet never put on
    // one; the event loop never runs, so the first activation (which would
    // run a cycle of its own) never comes.
    m_form->setAttribute(Qt::WA_DontShowOnScreen);
    m_form->show();
    apply(settings);
    RandomState = RandomStartValue;
    m_form->CalcAndDisplay();
}

BenchRun::~BenchRun()
{
    Form1 = nullptr;
}

void BenchRun::apply(const RunSettings& s)
{
    // The handlers run cycles of their own, as they do for a user; the noise
    // they draw is undone before the one cycle that counts.
    // A slider's position and its meaning mirror each other.
    m_form->ScrollBar1->setValue(sliderMeaning(s.noise));
    m_form->SBFreq1->setValue(sliderMeaning(s.harmonic));
    // Choosing the type already chosen changes nothing in the window (the
    // spectrum keeps its start caption), so it changes nothing here.
    if (s.specType != m_form->RGSpecType->ItemIndex()) {
        m_form->RGSpecType->SetItemIndex(s.specType);
        m_form->RGSpecTypeClick(nullptr);
    }
    if (s.logY) {
        m_form->CBLogY->setChecked(true);
        m_form->CBLogYClick(nullptr);
    }
    applyWindow(s);
}

void BenchRun::applyWindow(const RunSettings& s)
{
    using fourier::WindowFamily;
    TForm1& form = *m_form;
    switch (s.window.family) {
    case WindowFamily::None:
        // As at start: the list shows "None" and nothing is weighted.
        form.FormActivate(nullptr);
        return;
    case WindowFamily::Bench:
        form.CBoxWind->SetItemIndex(int(s.window.bench));
        form.CBoxWindChange(nullptr);
        return;
    default:
        break;
    }
    // A window the list does not offer is applied as the engine's user window.
    form.FormActivate(nullptr);
    const std::vector<long double> weights =
        fourier::windowSpecWeights(s.window, std::size_t(form.FFT1->SpectrumSize()));
    std::transform(weights.begin(), weights.end(), form.FFT1->UserWindow().begin(),
                   [](long double w) { return double(w); });
    form.FFT1->SetWeightingWindow(TFastFourierWgtWin::fwUserDef);
}
