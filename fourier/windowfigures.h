// Figures of merit of a weighting window, worked out from its N weights alone
// by evaluating the window's frequency response numerically.
//
// Offsets and widths are in spectral lines (bins of the N-point transform);
// levels are in dB relative to the response at offset 0. The response of real
// weights is the same at -f as at +f, so only offsets 0 .. N/2 are examined.
#pragma once

#include <cstddef>
#include <span>

namespace fourier {

struct WindowFigures
{
    // Mean weight: the factor a tone on a line is scaled by.
    double coherentGain;
    // N * sum(w^2) / sum(w)^2, in lines.
    double noiseBandwidth;
    // Loss of a tone half a line off a line, in dB (positive).
    double scallopingLoss;
    // Highest response beyond the main lobe's first minimum, in dB (negative);
    // -infinity when no minimum lies within 0 .. N/2.
    double highestSideLobe;
    // Full widths of the main lobe where it falls to half power and to half
    // amplitude, in lines; NaN when it does not fall that far by N/2.
    double bandwidth3dB;
    double bandwidth6dB;
};

// Largest number of weights windowFigures accepts.
inline constexpr std::size_t kMaxFigureWeights = std::size_t(1) << 20;

// Throws std::invalid_argument for no weights, more than kMaxFigureWeights,
// a weight that is not finite, or weights summing to zero (no main lobe).
WindowFigures windowFigures(std::span<const long double> weights);

// |W(offset)| / |W(0)| where W(f) = sum w[n] e^(-2 pi i f n / N): the relative
// level at which a tone offset lines from a line appears there. The weights
// must be valid for windowFigures; no check is made here.
double windowResponse(std::span<const long double> weights, double offset);

} // namespace fourier
