// One whole analysis cycle of the main window, as a slider step runs it:
// synthesis, weighting, transform, read-out, and the synchronous repaint of
// both charts. The window is shown on the offscreen platform; the noise
// slider is at the top and the frequency slider half way, so every sample
// draws real noise and evaluates all three sines.
//
// The counters show that memory stays flat: the charts' item lists keep the
// capacity they had after the first cycle, and the process's resident set does
// not grow, however many cycles run.
#include "frmfft.h"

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

} // namespace
