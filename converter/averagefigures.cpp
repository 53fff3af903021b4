/*
 * Turns an average's magnitudes back into powers and hands them to a DynamicAnalyzer, either the
 * caller's or one built from the average's weights.
 */
#include "converter/averagefigures.h"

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
    return of(DynamicAnalyzer(average.weights()), average, settings);
}

DynamicFigures of(const DynamicAnalyzer& analyzer, const SpectrumAverage& average,
                  const DynamicSettings& settings)
{
    return analyzer.analyse(powers(average.magnitudes(), average.size()), settings);
}

} // namespace averagefigures
