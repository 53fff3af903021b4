/*
 * Turns a signal source into a windowed spectrum and derives line powers, window weights and
 * dynamic figures from it. synthesise has to run first, because the other functions read the
 * spectrum and the window it leaves on the engine.
 */
#include "analysis/sourcespectrum.h"

#include "analysis/windowedtransform.h"

namespace sourcespectrum {

void synthesise(const signalsource::SignalSource& source, const fourier::WindowSpec& window,
                Synthesis& out)
{
    const int N = source.size();
    // Worked out before out is touched, so a window that is invalid at N throws with out
    // unchanged.
    const AppliedWindow applied = windowedtransform::appliedWindow(window, std::size_t(N));
    out.samples.assign(std::size_t(N), 0.0);
    out.clipped = source.synthesise({}, out.samples);
    out.fft.SetSpectrumSize(N);
    windowedtransform::applyWindow(out.fft, applied);
    windowedtransform::transformSamples(out.fft, out.samples);
}

std::vector<double> powers(const TFastFourier& fft)
{
    std::vector<double> power;
    power.reserve(std::size_t(fft.SpectrumSize() / 2 + 1));
    // Both end lines are included: N = 8 gives 5 powers, k = 0 to 4.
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
    return DynamicAnalyzer(weights(synthesis.fft)).analyse(powers(synthesis.fft), settings);
}

} // namespace sourcespectrum
