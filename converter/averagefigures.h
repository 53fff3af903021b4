// The converter figures of a (Welch) average of spectra, read the one way
// the command line and the signal view both read them, so that the two give
// the same numbers for the same file and settings.
#pragma once

#include "converter/dynamicfigures.h"
#include "sources/spectrumaverage.h"

#include <span>
#include <vector>

namespace averagefigures {

// PowerAt's scale from MagnitudeAt's, which is what the average keeps: for
// real samples MagnitudeAt is 2 |X(k)| / N and PowerAt 2 |X(k)|^2 / N off DC
// (|X(0)| / N and |X(0)|^2 / N on it).
std::vector<double> powers(std::span<const double> magnitudes, int N);

// The figures of average's spectrum, with the weights of its window. Throws
// as DynamicAnalyzer does.
DynamicFigures of(const SpectrumAverage& average, const DynamicSettings& settings);
// The same with an analyzer made already for average's weights (its tables
// cost as much as the rest: a view may keep it while the window stays).
DynamicFigures of(const DynamicAnalyzer& analyzer, const SpectrumAverage& average,
                  const DynamicSettings& settings);

} // namespace averagefigures
