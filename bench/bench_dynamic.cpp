// The converter figures at N = 65536.
//
// BM_DynamicFigures: the figures of one power spectrum (a 16-bit quantised
// sine off a line, under the default window), beyond the transform: the
// window's figures are worked out once, outside the timing, as a caller
// keeps them for every spectrum of one window and size.
// BM_DynamicWindow: that once-per-window step (the window's figures, its
// first null among them), for scale.
// BM_SineFit: the four-parameter fit of the same 65536 samples, its own
// starting transform included.
#include "benchcore/windowedtransform.h"
#include "converter/dynamicfigures.h"
#include "converter/sinefit.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace {

constexpr std::size_t kN = 65536;

std::vector<double> quantisedSine()
{
    constexpr int bits = 16;
    const double step = 2.0 / std::ldexp(1.0, bits);
    std::vector<double> x(kN);
    for (std::size_t i = 0; i < kN; ++i) {
        const long double angle =
            2 * std::numbers::pi_v<long double> * 4001.37L * static_cast<long double>(i) / kN;
        x[i] = std::round((1 - step / 2) * double(std::cos(angle + 0.4L)) / step) * step;
    }
    return x;
}

struct Prepared
{
    std::vector<double> power;
    std::vector<long double> weights;
};

Prepared prepared()
{
    TFastFourier fft;
    fft.SetSpectrumSize(int(kN));
    windowedtransform::applyWindow(fft,
                                   windowedtransform::appliedWindow(defaultDynamicWindow(), kN));
    windowedtransform::transformSamples(fft, quantisedSine());
    Prepared p;
    for (std::size_t k = 0; k <= kN / 2; ++k)
        p.power.push_back(fft.PowerAt(int(k)));
    p.weights = fft.WindowWeights(fft.WeightingWindow());
    return p;
}

void BM_DynamicFigures(benchmark::State& state)
{
    const Prepared p = prepared();
    const DynamicAnalyzer analyzer(p.weights);
    for (auto _ : state)
        benchmark::DoNotOptimize(analyzer.analyse(p.power, {}).enobBits.value);
}
BENCHMARK(BM_DynamicFigures)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_DynamicWindow(benchmark::State& state)
{
    const Prepared p = prepared();
    for (auto _ : state)
        benchmark::DoNotOptimize(DynamicAnalyzer(p.weights).windowFigures().firstNull);
}
BENCHMARK(BM_DynamicWindow)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SineFit(benchmark::State& state)
{
    const std::vector<double> x = quantisedSine();
    for (auto _ : state)
        benchmark::DoNotOptimize(fitSine(x, {}).enobBits.value);
}
BENCHMARK(BM_SineFit)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
