/*
 * Computes a window's drawn curves from its weights: a copy scaled to unit peak, and the dB level
 * of its zero-padded transform, reordered so that offset 0 sits in the middle. responseOffset
 * gives the x position for an index of that second curve.
 */
#include "benchcore/windowplot.h"

#include "fourier/fastfourier.h"

#include <algorithm>
#include <cmath>

namespace windowplot {

namespace {

double decibels(double ratio)
{
    // A zero ratio would give -infinity, and NaN fails the test too; both read the floor. A ratio
    // of 0.001 gives -60.
    return ratio > 0 ? std::max(kFloorDb, 20 * std::log10(ratio)) : kFloorDb;
}

// |X(k)| of zero-based point k of the transformed data.
double magnitude(const TFastFourier& fft, int k)
{
    return std::hypot(fft.RealPart(k + 1), fft.ImagPart(k + 1));
}

} // namespace

std::vector<double> shape(std::span<const long double> weights)
{
    long double peak = 0;
    for (long double w : weights)
        peak = std::max(peak, std::abs(w));
    std::vector<double> scaled(weights.size(), 0.0);
    if (peak > 0)
        std::transform(weights.begin(), weights.end(), scaled.begin(),
                       [peak](long double w) { return double(w / peak); });
    return scaled;
}

std::vector<double> responseDb(std::span<const long double> weights)
{
    const int N = int(weights.size());
    TFastFourier fft;
    fft.SetSpectrumSize(kPointsPerLine * N);
    for (int n = 0; n < N; ++n)
        fft.SetSampleReal(n + 1, double(weights[std::size_t(n)]));
    fft.RunForward();
    // The padded transform's point j is offset j / kPointsPerLine; the
    // offsets below 0 are its last points.
    const int padded = fft.SpectrumSize();
    const double reference = magnitude(fft, 0);
    std::vector<double> curve(std::size_t(padded) + 1);
    for (std::size_t i = 0; i < curve.size(); ++i) {
        // With N = 2 and padded = 64, i = 0 and i = 64 both give j = 32, while i = 32 gives j = 0:
        // the two ends of the curve share one point.
        const int j = (int(i) - padded / 2 + padded) % padded;
        curve[i] = reference > 0 ? decibels(magnitude(fft, j) / reference) : kFloorDb;
    }
    return curve;
}

double responseOffset(std::size_t i, int N)
{
    return double(i) / kPointsPerLine - N / 2.0;
}

} // namespace windowplot
