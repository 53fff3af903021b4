// The FFT engine against FFTW and KissFFT.
//
// BM_RunForward/<N> times what one analysis cycle asks of the engine: clear
// the imaginary parts, write N real samples through SetSampleReal, RunForward.
// Rewriting the samples keeps the values bounded from one iteration to the
// next; BM_Refill/<N> times that rewriting alone so it can be taken off.
// BM_Fftw/<N> copies the samples into its in-place buffer and executes a
// FFTW_MEASURE plan made outside the loop; BM_KissFft/<N> transforms out of
// place from an unchanged input. Both use the positive exponent, as the engine.
// BM_ExtendedSine/<f> times one sine of the analysis signal's arguments
// (0.01 i) 50, i = 1..2048: f = 0 through sinl, f = 1 through extendedSine.
// BM_ExtendedSineBatch/<n> times the same sines n at a time through the batch
// form on the widest vector unit; its counter fallback_percent is the share
// left to sinl. Both report ns per value (items per second inverted).
#include "exactmath/extendedtrig.h"
#include "fourier/fastfourier.h"
#include "fourier/windowfigures.h"
#include "fourier/windowspec.h"

#include <benchmark/benchmark.h>
#include <fftw3.h>
#include <kissfft.hh>

#include <algorithm>
#include <complex>
#include <cstring>
#include <random>
#include <vector>

namespace {

std::vector<double> samples(int n)
{
    std::mt19937_64 generator(42);
    std::uniform_real_distribution<double> uniform(-1.0, 1.0);
    std::vector<double> values(n);
    for (double& value : values)
        value = uniform(generator);
    return values;
}

void refill(TFastFourier& fft, const std::vector<double>& values)
{
    fft.ClearImaginaryParts();
    for (int i = 1; i <= static_cast<int>(values.size()); ++i)
        fft.SetSampleReal(i, values[i - 1]);
}

void runForward(benchmark::State& state, int n, TFastFourierWgtWin window)
{
    TFastFourier fft;
    fft.SetSpectrumSize(n);
    fft.SetWeightingWindow(window);
    const std::vector<double> values = samples(n);
    for (auto _ : state) {
        refill(fft, values);
        fft.RunForward();
        benchmark::DoNotOptimize(fft.PointData().data());
    }
}

void BM_RunForward(benchmark::State& state)
{
    runForward(state, static_cast<int>(state.range(0)), TFastFourierWgtWin::fwRectangle);
}

void BM_RunForwardWindow(benchmark::State& state)
{
    runForward(state, 2048, static_cast<TFastFourierWgtWin>(state.range(0)));
}

void BM_Refill(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    TFastFourier fft;
    fft.SetSpectrumSize(n);
    const std::vector<double> values = samples(n);
    for (auto _ : state) {
        refill(fft, values);
        benchmark::DoNotOptimize(fft.PointData().data());
    }
}

// The read-outs of one redraw: magnitude and frequency of lines 1 to 1024.
void BM_ReadOuts2048(benchmark::State& state)
{
    TFastFourier fft;
    fft.SetSpectrumSize(2048);
    refill(fft, samples(2048));
    fft.RunForward();
    for (auto _ : state) {
        double sum = 0.0;
        for (int k = 1; k <= 1024; ++k)
            sum += fft.MagnitudeAt(k) + fft.LineFrequency(k, 0.001);
        benchmark::DoNotOptimize(sum);
    }
}

void BM_Fftw(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    auto* buffer = fftw_alloc_complex(n);
    fftw_plan plan = fftw_plan_dft_1d(n, buffer, buffer, FFTW_BACKWARD, FFTW_MEASURE);
    const std::vector<double> values = samples(n);
    std::vector<double> input(2 * n, 0.0);
    for (int p = 0; p < n; ++p)
        input[2 * p] = values[p];
    for (auto _ : state) {
        std::memcpy(buffer, input.data(), input.size() * sizeof(double));
        fftw_execute(plan);
        benchmark::DoNotOptimize(buffer);
    }
    fftw_destroy_plan(plan);
    fftw_free(buffer);
}

void BM_KissFft(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    const kissfft<double> fft(n, true);
    const std::vector<double> values = samples(n);
    std::vector<std::complex<double>> input(n);
    std::transform(values.begin(), values.end(), input.begin(),
                   [](double value) { return std::complex<double>(value, 0.0); });
    std::vector<std::complex<double>> output(n);
    for (auto _ : state) {
        fft.transform(input.data(), output.data());
        benchmark::DoNotOptimize(output.data());
    }
}

void powersOfTwo(benchmark::internal::Benchmark* benchmark)
{
    for (int bits = 4; bits <= 20; ++bits)
        benchmark->Arg(1 << bits);
}

std::vector<long double> harmonicArguments(int count)
{
    std::vector<long double> arguments;
    for (int i = 1; i <= count; ++i)
        arguments.push_back((0.01L * i) * 50);
    return arguments;
}

// Values per second, and its inverse as seconds per value.
void reportPerValue(benchmark::State& state, std::size_t valuesPerIteration)
{
    const auto values = static_cast<long>(valuesPerIteration) * state.iterations();
    state.SetItemsProcessed(values);
    state.counters["per_value"] = benchmark::Counter(
        static_cast<double>(values), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_ExtendedSine(benchmark::State& state)
{
    const bool fast = state.range(0) != 0;
    const std::vector<long double> arguments = harmonicArguments(2048);
    for (auto _ : state) {
        long double sum = 0;
        for (const long double x : arguments)
            sum += fast ? exactmath::extendedSine(x) : sinl(x);
        benchmark::DoNotOptimize(sum);
    }
    reportPerValue(state, arguments.size());
}

void BM_ExtendedSineBatch(benchmark::State& state)
{
    const std::vector<long double> arguments = harmonicArguments(static_cast<int>(state.range(0)));
    std::vector<long double> results(arguments.size());
    std::size_t declined = 0;
    for (auto _ : state) {
        declined = exactmath::extendedSines(arguments, results);
        benchmark::DoNotOptimize(results.data());
    }
    reportPerValue(state, arguments.size());
    state.counters["fallback_percent"] =
        100.0 * static_cast<double>(declined) / static_cast<double>(arguments.size());
}

} // namespace

// One entry of a ratio estimator's table worked out at run time: the
// response of Hamming at N = 2048 at an offset (the bench's windows at that
// size have theirs built in).
void BM_WindowResponse(benchmark::State& state)
{
    const auto weights = fourier::windowSpecWeights(fourier::parseWindowSpec("Hamming"), 2048);
    const fourier::WindowResponse response(weights);
    double offset = 0.25;
    for (auto _ : state) {
        offset = offset < 0.75 ? offset + 1.0 / 512 : 0.25;
        benchmark::DoNotOptimize(response(offset));
    }
}

// What a change of window costs the measurement panel once: the weights at
// N = 2048 and their figures of merit.
void BM_WindowFigures(benchmark::State& state)
{
    TFastFourier fft;
    fft.SetSpectrumSize(2048);
    for (auto _ : state) {
        const auto weights = fft.WindowWeights(static_cast<TFastFourierWgtWin>(state.range(0)));
        benchmark::DoNotOptimize(fourier::windowFigures(weights));
    }
}

// What a table of window figures costs: the figures of twelve windows at
// N = 2048, the engine's eight and four designed ones. Weights are formed
// outside the loop.
void BM_WindowFiguresTwelve(benchmark::State& state)
{
    std::vector<std::vector<long double>> weights;
    for (const fourier::WindowSpec& spec : fourier::benchWindowSpecs())
        weights.push_back(fourier::windowSpecWeights(spec, 2048));
    for (const char* text : {"kaiser:8.6", "chebyshev:100", "tukey:0.5", "hft95"})
        weights.push_back(fourier::windowSpecWeights(fourier::parseWindowSpec(text), 2048));
    for (auto _ : state)
        for (const auto& w : weights)
            benchmark::DoNotOptimize(fourier::windowFigures(w));
}

BENCHMARK(BM_RunForward)->Apply(powersOfTwo);
BENCHMARK(BM_RunForwardWindow)->DenseRange(0, 8);
BENCHMARK(BM_Refill)->Apply(powersOfTwo);
BENCHMARK(BM_ReadOuts2048);
BENCHMARK(BM_Fftw)->Apply(powersOfTwo);
BENCHMARK(BM_KissFft)->Apply(powersOfTwo);
BENCHMARK(BM_ExtendedSine)->DenseRange(0, 1);
BENCHMARK(BM_ExtendedSineBatch)->Arg(2048);
BENCHMARK(BM_WindowFigures)->Arg(0)->Arg(2)->Arg(6)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WindowFiguresTwelve)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WindowResponse);
