// One whole analysis cycle of the main window, as a slider step runs it:
// synthesis, weighting, transform, read-out, and the synchronous repaint of
// both charts. The window is shown on the offscreen platform; the noise
// slider is at the top and the frequency slider half way, so every sample
// draws real noise and evaluates all three sines.
//
// The counters show that memory stays flat: the charts' item lists keep the
// capacity they had after the first cycle, however many cycles run.
#include "frmfft.h"

#include <QApplication>
#include <QWindow>
#include <benchmark/benchmark.h>

namespace {

void BM_CalcAndDisplay(benchmark::State& state)
{
    TForm1 form;
    Form1 = &form;
    form.show();
    form.activateWindow();
    for (int k = 0; k < 100 && !form.windowHandle()->isExposed(); ++k)
        QApplication::processEvents();
    form.ScrollBar1->setValue(0);
    form.SBFreq1->setValue(50);
    form.FFT1->SetWeightingWindow(static_cast<TFastFourierWgtWin>(state.range(0)));
    form.CalcAndDisplay();
    const int signalCapacity = form.RChart1->ItemCapacity();
    const int spectrumCapacity = form.RChart2->ItemCapacity();

    for (auto _ : state)
        form.CalcAndDisplay();

    state.counters["signal_items"] = form.RChart1->ItemCount();
    state.counters["spectrum_items"] = form.RChart2->ItemCount();
    state.counters["capacity_growth"] = (form.RChart1->ItemCapacity() - signalCapacity) +
                                        (form.RChart2->ItemCapacity() - spectrumCapacity);
    Form1 = nullptr;
}

BENCHMARK(BM_CalcAndDisplay)->DenseRange(0, 7)->Unit(benchmark::kMicrosecond);

} // namespace
