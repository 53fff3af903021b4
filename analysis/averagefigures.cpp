/*
 * Converts an average's line magnitudes to powers and has them analysed with the average's own
 * window weights.
 */
#include "analysis/averagefigures.h"

namespace averagefigures {

std::vector<double> powers(std::span<const double> magnitudes, int N)
{
    std::vector<double> power(magnitudes.size());
    for (std::size_t k = 0; k < magnitudes.size(); ++k)
        power[k] = magnitudes[k] * magnitudes[k] * N / (k == 0 ? 1.0 : 2.0);
    return power;
}

DynamicFigures of(const SpectrumAverage& average, const DynamicSettings& settings)
{
    const int N = average.size();
    return DynamicAnalyzer(average.weights()).analyse(powers(average.magnitudes(), N), settings);
}

} // namespace averagefigures
