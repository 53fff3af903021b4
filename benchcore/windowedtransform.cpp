/*
 * Turns a window description into something the engine can apply, and runs real samples through
 * the engine under it. appliedWindow picks an ordinal or stored weights, and preparedWindow adds a
 * formula window's weights, formed once for repeated transforms. A transform then either leaves
 * the weighting to RunForward or multiplies here and calls ComplexFFT directly, so a sample is
 * weighted once on either path.
 */
#include "benchcore/windowedtransform.h"

#include "benchcore/fpfaults.h"

#include <algorithm>
#include <stdexcept>

namespace windowedtransform {

AppliedWindow appliedWindow(const fourier::WindowSpec& spec, std::size_t n)
{
    // Checked for every family, so a bad size or ordinal is refused alike.
    const std::vector<long double> weights = fourier::windowSpecWeights(spec, n);
    switch (spec.family) {
    case fourier::WindowFamily::None:
        return {kNoWeighting, {}};
    case fourier::WindowFamily::Bench:
        return {spec.bench, {}};
    default:
        // The weights are narrowed to double here, so a designed window is applied with these
        // rounded values and not with the extended ones.
        return {TFastFourierWgtWin::fwUserDef, std::vector<double>(weights.begin(), weights.end())};
    }
}

void applyWindow(TFastFourier& fft, const AppliedWindow& window)
{
    if (window.ordinal == TFastFourierWgtWin::fwUserDef) {
        // The check and the copy come before the ordinal is set, so a refused window leaves the
        // engine on its former one.
        if (window.userWeights.size() != fft.UserWindow().size())
            throw std::invalid_argument("a user-defined window needs one weight per point");
        std::ranges::copy(window.userWeights, fft.UserWindow().begin());
    }
    fft.SetWeightingWindow(window.ordinal);
}

void transformSamples(TFastFourier& fft, std::span<const double> samples)
{
    // A forward run leaves imaginary parts in the engine; without this they would enter the next
    // transform as input.
    fft.ClearImaginaryParts();
    for (std::size_t i = 0; i < samples.size(); ++i)
        fft.SetSampleReal(int(i) + 1, samples[i]);
    fft.RunForward();
}

PreparedWindow preparedWindow(const AppliedWindow& window, std::size_t n)
{
    PreparedWindow prepared{window, {}};
    // True for the ordinals strictly between the rectangle and the user window. kNoWeighting, 255,
    // lies above fwUserDef and so counts as no formula.
    const bool formula = window.ordinal != TFastFourierWgtWin::fwRectangle &&
                         window.ordinal < TFastFourierWgtWin::fwUserDef;
    if (!formula)
        return prepared;
    TFastFourier fft;
    fft.SetSpectrumSize(int(n));
    prepared.weights = fft.WindowWeights(window.ordinal);
    return prepared;
}

namespace {

// transformPrepared, leaving the weighted samples in weighted unless it is
// null: a long average's transforms have no use for them, and forming them
// cost a buffer of N.
void transformWeighted(TFastFourier& fft, const PreparedWindow& window,
                       std::span<const double> samples, std::vector<double>* weighted)
{
    // samples must not view this vector, which is emptied before they are read.
    if (weighted)
        weighted->clear();
    applyWindow(fft, window.window);
    if (window.weights.empty()) {
        transformSamples(fft, samples);
        if (!weighted)
            return;
        if (window.window.ordinal == TFastFourierWgtWin::fwUserDef) {
            weighted->resize(samples.size());
            for (std::size_t i = 0; i < samples.size(); ++i)
                (*weighted)[i] = weightedSample(window.window.userWeights[i], samples[i]);
        } else {
            // Without weights the engine transforms the samples themselves.
            weighted->assign(samples.begin(), samples.end());
        }
        return;
    }
    if (window.weights.size() != samples.size() ||
        samples.size() != std::size_t(fft.SpectrumSize()))
        throw std::invalid_argument("a prepared window needs one weight per point and sample");
    fft.ClearImaginaryParts();
    // Faults left by earlier work are dropped first, so what is raised after the loop comes from
    // the weighting, and it stops the call before the transform.
    clearFloatingPointFaults();
    if (weighted)
        weighted->resize(samples.size());
    for (std::size_t i = 0; i < samples.size(); ++i) {
        const double value = weightedSample(window.weights[i], samples[i]);
        if (weighted)
            (*weighted)[i] = value;
        fft.SetSampleReal(int(i) + 1, value);
    }
    raiseFloatingPointFaults();
    fft.ComplexFFT(+1);
}

} // namespace

void transformPrepared(TFastFourier& fft, const PreparedWindow& window,
                       std::span<const double> samples)
{
    transformWeighted(fft, window, samples, nullptr);
}

void transformPrepared(TFastFourier& fft, const PreparedWindow& window,
                       std::span<const double> samples, std::vector<double>& weighted)
{
    transformWeighted(fft, window, samples, &weighted);
}

} // namespace windowedtransform
