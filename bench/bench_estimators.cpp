// The estimator family's cost per component at N = 2048.
//
// BM_Estimator/<estimator>/<window>: one estimate of a lone tone at line
// 100.3 in noise at 0 dB, the spectrum made once outside the timing; each
// iteration reads it afresh (SpectrumLines is built per iteration, so
// dtft-peak's inverse transform is counted, as a study pays it once per
// window and draw where no weighted samples are handed over). Windows:
// 0 Rectangle, 1 Hamming, 2 hft95, 3 kaiser:8.6.
// BM_EstimatorHanded/<estimator>/<window>: the same with the weighted samples
// handed to SpectrumLines, as the study's drawer hands them: the estimate's
// own cost.
// BM_EstimatorWindow/<estimator>: making one estimator for hft95 (its
// tables), which a window change or a study's start pays once.
#include "benchcore/windowedtransform.h"
#include "estimation/lineestimator.h"
#include "fourier/windowspec.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <numbers>
#include <random>
#include <string>

namespace {

constexpr int kSize = 2048;
constexpr std::array kWindows = {"Rectangle", "Hamming", "hft95", "kaiser:8.6"};

struct NoisyTone
{
    explicit NoisyTone(const char* window)
    {
        fft.SetSpectrumSize(kSize);
        const AppliedWindow applied =
            windowedtransform::appliedWindow(fourier::parseWindowSpec(window), kSize);
        windowedtransform::applyWindow(fft, applied);
        std::vector<long double> weights = fft.WindowWeights(applied.ordinal);
        auto tone = std::make_shared<ToneEstimator>(weights);
        shared = lineestimator::window(std::move(weights), applied.ordinal, std::move(tone));
        std::mt19937_64 random(7);
        std::normal_distribution<double> gauss(0.0, std::sqrt(0.5));
        std::vector<double> samples(kSize);
        for (int n = 0; n < kSize; ++n)
            samples[std::size_t(n)] =
                std::cos(2 * std::numbers::pi * 100.3 * n / kSize + 0.4) + gauss(random);
        windowedtransform::transformSamples(fft, samples);
        const std::span<const double> recovered = SpectrumLines(fft).weightedSamples();
        weighted.assign(recovered.begin(), recovered.end());
    }

    TFastFourier fft;
    EstimatorWindow shared;
    std::vector<double> weighted;
};

void BM_Estimator(benchmark::State& state)
{
    const auto kind = kEstimatorKinds[std::size_t(state.range(0))];
    const char* window = kWindows[std::size_t(state.range(1))];
    NoisyTone tone(window);
    const auto estimator = lineestimator::make(kind, tone.shared);
    for (auto _ : state) {
        const SpectrumLines spectrum(tone.fft);
        benchmark::DoNotOptimize(estimator->estimate(spectrum, 100.3));
    }
    state.SetLabel(std::string(estimatorkind::name(kind)) + " " + window);
}
BENCHMARK(BM_Estimator)
    ->ArgsProduct({benchmark::CreateDenseRange(0, int(kEstimatorKinds.size()) - 1, 1),
                   benchmark::CreateDenseRange(0, int(kWindows.size()) - 1, 1)})
    ->Unit(benchmark::kMicrosecond);

void BM_EstimatorHanded(benchmark::State& state)
{
    const auto kind = kEstimatorKinds[std::size_t(state.range(0))];
    const char* window = kWindows[std::size_t(state.range(1))];
    NoisyTone tone(window);
    const auto estimator = lineestimator::make(kind, tone.shared);
    for (auto _ : state) {
        const SpectrumLines spectrum(tone.fft, tone.weighted);
        benchmark::DoNotOptimize(estimator->estimate(spectrum, 100.3));
    }
    state.SetLabel(std::string(estimatorkind::name(kind)) + " " + window);
}
BENCHMARK(BM_EstimatorHanded)
    ->ArgsProduct({benchmark::CreateDenseRange(0, int(kEstimatorKinds.size()) - 1, 1),
                   benchmark::CreateDenseRange(0, int(kWindows.size()) - 1, 1)})
    ->Unit(benchmark::kMicrosecond);

void BM_EstimatorWindow(benchmark::State& state)
{
    const auto kind = kEstimatorKinds[std::size_t(state.range(0))];
    NoisyTone tone("hft95");
    for (auto _ : state)
        benchmark::DoNotOptimize(lineestimator::make(kind, tone.shared));
    state.SetLabel(std::string(estimatorkind::name(kind)) + " hft95");
}
BENCHMARK(BM_EstimatorWindow)
    ->DenseRange(0, int(kEstimatorKinds.size()) - 1, 1)
    ->Unit(benchmark::kMillisecond);

} // namespace
