// One whole analysis cycle of the main window, as a slider step runs it:
// synthesis, weighting, transform, read-out, and the synchronous repaint of
// both charts. The window is shown on the offscreen platform; the noise
// slider is at the top and the frequency slider half way, so every sample
// draws real noise and evaluates all three sines.
//
// The counters show that memory stays flat: the charts' item lists keep the
// capacity they had after the first cycle, and the process's resident set does
// not grow, however many cycles run.
#include "benchcore/testsignal.h"
#include "frmfft/frmfft.h"
#include "frmfft/measurementpanel.h"

#include <QApplication>
#include <QWindow>
#include <benchmark/benchmark.h>

#include <fstream>
#include <unistd.h>

namespace {

// Resident set size in KiB, from the second field of /proc/self/statm.
double residentKiB()
{
    std::ifstream statm("/proc/self/statm");
    long size = 0;
    long resident = 0;
    statm >> size >> resident;
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / 1024.0;
}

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
    const double resident = residentKiB();

    for (auto _ : state)
        form.CalcAndDisplay();

    state.counters["signal_items"] = form.RChart1->ItemCount();
    state.counters["spectrum_items"] = form.RChart2->ItemCount();
    state.counters["capacity_growth"] = (form.RChart1->ItemCapacity() - signalCapacity) +
                                        (form.RChart2->ItemCapacity() - spectrumCapacity);
    state.counters["rss_growth_kib"] = residentKiB() - resident;
    Form1 = nullptr;
}

BENCHMARK(BM_CalcAndDisplay)->DenseRange(0, 7)->Unit(benchmark::kMicrosecond);

// A cycle with the panel measuring with estimator <arg> (kEstimatorKinds'
// order: 0 ratio … 6 lobe-fit), under Hamming, as the panel's context menu
// sets it: the whole cycle's time, panel included.
void BM_CycleWithEstimator(benchmark::State& state)
{
    TForm1 form;
    Form1 = &form;
    form.show();
    form.activateWindow();
    for (int k = 0; k < 100 && !form.windowHandle()->isExposed(); ++k)
        QApplication::processEvents();
    form.ScrollBar1->setValue(0);
    form.SBFreq1->setValue(50);
    form.FFT1->SetWeightingWindow(TFastFourierWgtWin::fwHamming);
    const auto kind = kEstimatorKinds[std::size_t(state.range(0))];
    form.findChild<MeasurementPanel*>()->setEstimator(kind);
    form.CalcAndDisplay();
    for (auto _ : state)
        form.CalcAndDisplay();
    state.SetLabel(std::string(estimatorkind::name(kind)));
    Form1 = nullptr;
}

BENCHMARK(BM_CycleWithEstimator)
    ->DenseRange(0, int(kEstimatorKinds.size()) - 1)
    ->Unit(benchmark::kMicrosecond);

// What the measurement panel adds to a cycle: reading the estimates from a
// transformed spectrum and formatting the rows, with the harmonic
// alternating so that every pass shows new text; with argument 1, also
// painting both grids, which the event loop does after the cycle. The
// window's figures are computed before the loop, as the cycle caches them.
void BM_PanelUpdate(benchmark::State& state)
{
    const bool paint = state.range(1) != 0;
    // The form's own description places the grids, without the form's cycle.
    QWidget window;
    Ui_TForm1 ui;
    ui.setupUi(&window);
    MeasurementPanel panel(ui.MeasurementFigures, ui.MeasurementTable, &window);
    window.show();
    for (int k = 0; k < 100 && !window.windowHandle()->isExposed(); ++k)
        QApplication::processEvents();
    TFastFourier fft;
    fft.SetSpectrumSize(2048);
    fft.SetWeightingWindow(static_cast<TFastFourierWgtWin>(state.range(0)));
    for (int i = 1; i <= 2048; ++i)
        fft.SetSampleReal(i, testsignal::sample(i, 37, 0, 0));
    fft.RunForward();
    BenchSettings settings;
    settings.harmonic = 36;
    settings.windowItem = int(state.range(0));
    panel.refresh(fft, settings);

    int m = 37;
    for (auto _ : state) {
        settings.harmonic = m;
        panel.refresh(fft, settings);
        // The repaint Qt does after the handler returns: the cells that moved.
        if (paint)
            QApplication::processEvents();
        m = m == 37 ? 38 : 37;
    }
}

BENCHMARK(BM_PanelUpdate)
    ->ArgsProduct({{0, 2, 6}, {0, 1}})
    ->ArgNames({"window", "paint"})
    ->Unit(benchmark::kMicrosecond);

} // namespace
