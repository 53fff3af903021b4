/*
 * Draws a source's samples, windows and transforms them into a Synthesis, then reads converter
 * figures back out of that Synthesis's engine. synthesise has to run before figures, because
 * powers and weights take size, window and lines from whatever state fft was left in. The figures
 * overload that takes an analyzer skips rebuilding it from the weights.
 */
#include "converter/sourcespectrum.h"

#include "benchcore/windowedtransform.h"

namespace sourcespectrum {

std::size_t draw(const signalsource::SignalSource& source, std::vector<double>& samples)
{
    samples.assign(std::size_t(source.size()), 0.0);
    return source.synthesise({}, samples);
}

void synthesise(const signalsource::SignalSource& source, const fourier::WindowSpec& window,
                Synthesis& out)
{
    const int N = source.size();
    const AppliedWindow applied = windowedtransform::appliedWindow(window, std::size_t(N));
    out.clipped = draw(source, out.samples);
    // The engine takes this source's N before transforming, so an out reused from another source
    // is resized.
    out.fft.SetSpectrumSize(N);
    windowedtransform::transformPrepared(out.fft,
                                         windowedtransform::preparedWindow(applied, std::size_t(N)),
                                         out.samples, out.weighted);
}

std::vector<double> powers(const TFastFourier& fft)
{
    std::vector<double> power;
    power.reserve(std::size_t(fft.SpectrumSize()) / 2 + 1);
    for (int k = 0; k <= fft.SpectrumSize() / 2; ++k)
        power.push_back(fft.PowerAt(k));
    return power;
}

std::vector<long double> weights(const TFastFourier& fft)
{
    return fft.WindowWeights(fft.WeightingWindow());
}

DynamicFigures figures(const Synthesis& synthesis, const DynamicSettings& settings)
{
    return figures(DynamicAnalyzer(weights(synthesis.fft)), synthesis, settings);
}

DynamicFigures figures(const DynamicAnalyzer& analyzer, const Synthesis& synthesis,
                       const DynamicSettings& settings)
{
    return analyzer.analyse(powers(synthesis.fft), settings);
}

} // namespace sourcespectrum
