#include "benchcore/spectrallines.h"

#include "fourier/fastfourier.h"

#include <cmath>

namespace spectrallines {

std::optional<int> nearestLine(double hertz, int N, double samplingInterval)
{
    // Extended precision, so that no product overflows and raises a fault
    // flag before the range check has seen it.
    const long double line = static_cast<long double>(hertz) * samplingInterval * N;
    if (!std::isfinite(line) || line < 0.0L || line > N)
        return std::nullopt;
    return int(std::lround(line));
}

std::optional<int> exactLine(double hertz, const TFastFourier& fft, double samplingInterval)
{
    // The frequency was rounded from j / samplingInterval / N, so the nearest
    // line is the only candidate; the engine's own formula confirms it.
    const std::optional<int> j = nearestLine(hertz, fft.SpectrumSize(), samplingInterval);
    if (j && fft.LineFrequency(*j, samplingInterval) == hertz)
        return j;
    return std::nullopt;
}

} // namespace spectrallines
