// Which spectral line a frequency on the spectrum chart belongs to. The
// cursor read-out wants the nearest line; the CSV export names a line only
// where the chart holds exactly that line's frequency.
#pragma once

#include <optional>

class TFastFourier;

namespace spectrallines {

// The line 0 .. N whose frequency is nearest to hertz for an N-point
// transform sampled every samplingInterval seconds; empty for a frequency
// that is not a number or lies outside 0 .. N lines.
std::optional<int> nearestLine(double hertz, int N, double samplingInterval);

// The line j whose fft.LineFrequency(j, samplingInterval) is exactly hertz;
// empty when no line's frequency is.
std::optional<int> exactLine(double hertz, const TFastFourier& fft, double samplingInterval);

} // namespace spectrallines
