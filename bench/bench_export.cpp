// CSV export of a chart's items into memory, as "Export Data…" writes it
// before the file is saved. The items are the input chart's: the pen-move
// that starts the curve and one drawn point per sample of a noisy signal.
// Goal: 2049 items in at most 2 ms, one allocation (the output text).
#include "benchcore/testsignal.h"
#include "frmfft/dataexport.h"

#include "fourier/fastfourier.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

std::vector<ChartItem> signalItems(int count)
{
    std::vector<ChartItem> items{{0, 0, clBlue, ChartItem::MoveTo}};
    for (int i = 1; i < count; ++i)
        items.push_back(
            {double(i), testsignal::sample(i, 50, (i * 37) % 100, 100), clBlue, ChartItem::LineTo});
    return items;
}

void BM_ExportCsv(benchmark::State& state)
{
    const std::vector<ChartItem> items = signalItems(int(state.range(0)));
    for (auto _ : state) {
        std::string csv = dataexport::signalCsv(items);
        benchmark::DoNotOptimize(csv.data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

BENCHMARK(BM_ExportCsv)->Arg(2049)->Unit(benchmark::kMicrosecond);

// The spectrum chart's 1025 items, each drawn point with its line number
// found and confirmed.
void BM_ExportSpectrumCsv(benchmark::State& state)
{
    TFastFourier fft;
    fft.SetSpectrumSize(2048);
    std::vector<ChartItem> items{
        {fft.LineFrequency(1, testsignal::kSamplingInterval), 0, clRed, ChartItem::MoveTo}};
    for (int j = 1; j < state.range(0); ++j)
        items.push_back({fft.LineFrequency(j, testsignal::kSamplingInterval), 1.0 / j, clRed,
                         ChartItem::LineTo});
    for (auto _ : state) {
        std::string csv =
            dataexport::spectrumCsv(items, "magnitude", fft, testsignal::kSamplingInterval);
        benchmark::DoNotOptimize(csv.data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

BENCHMARK(BM_ExportSpectrumCsv)->Arg(1025)->Unit(benchmark::kMicrosecond);

} // namespace
