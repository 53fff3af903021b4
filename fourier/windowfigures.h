// Figures of merit of a weighting window, worked out from its N weights alone
// by evaluating the window's frequency response numerically.
//
// Offsets and widths are in spectral lines (bins of the N-point transform);
// levels are in dB relative to the response at offset 0. The response of real
// weights is the same at -f as at +f, so only offsets 0 .. N/2 are examined.
#pragma once

#include <cstddef>
#include <limits>
#include <span>
#include <vector>

namespace fourier {

// The later figures start unmeasured, so that tables written before them
// leave them out rather than expecting zeros.
inline constexpr double kUnmeasured = std::numeric_limits<double>::quiet_NaN();

struct WindowFigures
{
    // Mean weight: the factor a tone on a line is scaled by.
    double coherentGain;
    // N * sum(w^2) / sum(w)^2, in lines.
    double noiseBandwidth;
    // Loss of a tone half a line off a line, in dB (positive).
    double scallopingLoss;
    // Highest response beyond the main lobe's first minimum, in dB (negative);
    // -infinity when no minimum lies within 0 .. N/2 (firstNull is NaN).
    double highestSideLobe;
    // Full widths of the main lobe where it falls to half power and to half
    // amplitude, in lines; NaN when it does not fall that far by N/2.
    double bandwidth3dB;
    double bandwidth6dB;
    // 10 log10(noiseBandwidth): the loss in signal-to-noise ratio the weighting
    // costs a tone on a line, in dB (positive).
    double processingLoss = kUnmeasured;
    // scallopingLoss + processingLoss: the loss of a tone half a line off, in dB.
    double worstCaseLoss = kUnmeasured;
    // How fast the far side lobes fall, in dB per octave (negative when they
    // fall; 0 for equal ripple). The peaks of the side lobes between N/64 and
    // N/16 lines are taken from the sampled response, each refined by a
    // parabola through its three samples in dB, and the least-squares slope of
    // their levels against log2 of their offsets is the figure. That range is
    // far enough out for the asymptotic slope of the common windows yet below
    // N/8, where the periodic kernel's own curvature bends the slope (-6.0 at
    // N/64 becomes -4.7 at N/4 for the rectangle). NaN when fewer than
    // kFallOffLobes peaks lie there (N below about 256). Lobes at the rounding
    // floor of the response (about -300 dB) give a meaningless slope.
    double sideLobeFallOff = kUnmeasured;
    // Offset of the main lobe's first minimum, in lines; NaN when the response
    // falls all the way to N/2 (a minimum at N/2 itself). Found on the exact
    // response, scanned beyond the half-amplitude point at 32 points per line
    // (N >= 512) or N/16384 line (shorter windows), up to the sampled
    // response's first minimum or, when it shows none, over its last
    // interval before N/2. So a side lobe narrower than the sampled
    // response's spacing (a Dolph-Chebyshev window's at 100 dB or more) does
    // not hide its null; a lobe narrower than two scan steps still could.
    double firstNull = kUnmeasured;
    // sum w[n] w[n + D] / sum w^2 over the pairs inside the window (no wrap),
    // for D = N/2 and D = N/4 (integer halves): the correlation of successive
    // transforms overlapping by 50 % and 75 %, as a fraction.
    double overlapCorrelation50 = kUnmeasured;
    double overlapCorrelation75 = kUnmeasured;
};

// Fewest side-lobe peaks the fall-off is measured over.
inline constexpr int kFallOffLobes = 6;

// Largest number of weights windowFigures accepts.
inline constexpr std::size_t kMaxFigureWeights = std::size_t(1) << 20;

// Throws std::invalid_argument for no weights, more than kMaxFigureWeights,
// a weight that is not finite, or weights summing to zero (no main lobe).
// Raises no floating-point fault flag (invalid, division by zero, overflow)
// for any weights it accepts.
WindowFigures windowFigures(std::span<const long double> weights);

// windowFigures(weights).coherentGain, the same bits, without the other
// figures; throws as windowFigures does.
double windowCoherentGain(std::span<const long double> weights);

// |W(offset)| / |W(0)| where W(f) = sum w[n] e^(-2 pi i f n / N): the relative
// level at which a tone offset lines from a line appears there. The weights
// must be valid for windowFigures; no check is made here.
double windowResponse(std::span<const long double> weights, double offset);
// windowResponse at each of offsets, into responses (as many), the same bits;
// W(0) is summed once for all of them rather than once per offset.
void windowResponses(std::span<const long double> weights, std::span<const double> offsets,
                     std::span<double> responses);

// windowResponse of one set of weights, at offsets asked one at a time (the
// same bits): for callers that need a few offsets of a fine table and not
// all of it. Keeps its own copy of the weights.
class WindowResponse
{
public:
    explicit WindowResponse(std::span<const long double> weights);
    double operator()(double offset) const;

private:
    std::vector<long double> m_weights;
    long double m_magnitudeAtZero;
};

} // namespace fourier
