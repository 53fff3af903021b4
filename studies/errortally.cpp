/*
 * Keeps two running summaries side by side, one of the errors and one of their squares, each as a
 * mean and a sum of squared deviations. add() and merge() update both under one shared count, and
 * summary() turns the first into the bias and the second into the RMSE, each with its standard
 * error.
 */
#include "studies/errortally.h"

#include <cmath>
#include <limits>

namespace {

// Welford's step for one value into a (mean, sum of squared deviations) pair.
void welford(long double value, std::int64_t count, long double& mean, long double& deviations)
{
    // count must already include value. The product takes one deviation from the old mean and one
    // from the new: 1 then 3 gives mean 2 and deviations 2 * (3 - 2) = 2.
    const long double delta = value - mean;
    mean += delta / count;
    deviations += delta * (value - mean);
}

// Chan et al.'s merge of two (count, mean, deviations) summaries.
void chan(std::int64_t count, std::int64_t otherCount, long double otherMean,
          long double otherDeviations, long double& mean, long double& deviations)
{
    const long double total = count + otherCount;
    const long double delta = otherMean - mean;
    mean += delta * otherCount / total;
    deviations += otherDeviations + delta * delta * count * otherCount / total;
}

double standardError(long double deviations, std::int64_t count)
{
    if (count < 2)
        return std::numeric_limits<double>::infinity();
    // Sample variance over count: deviations 2 from two values give sqrt(2 / 1 / 2) = 1.
    return double(std::sqrt(deviations / (count - 1) / count));
}

} // namespace

ErrorTally::ErrorTally(const State& state)
    : m_count(state.count), m_mean(state.mean), m_deviations(state.deviations),
      m_meanSquare(state.meanSquare), m_squareDeviations(state.squareDeviations)
{
}

ErrorTally::State ErrorTally::state() const
{
    return {m_count, m_mean, m_deviations, m_meanSquare, m_squareDeviations};
}

void ErrorTally::add(double error)
{
    ++m_count;
    const long double e = error;
    welford(e, m_count, m_mean, m_deviations);
    welford(e * e, m_count, m_meanSquare, m_squareDeviations);
}

void ErrorTally::merge(const ErrorTally& other)
{
    // Two empty tallies would otherwise divide by a total of 0.
    if (other.m_count == 0)
        return;
    chan(m_count, other.m_count, other.m_mean, other.m_deviations, m_mean, m_deviations);
    chan(m_count, other.m_count, other.m_meanSquare, other.m_squareDeviations, m_meanSquare,
         m_squareDeviations);
    // Raised last, because both merges above need the count from before.
    m_count += other.m_count;
}

ErrorSummary ErrorTally::summary(double bound) const
{
    ErrorSummary s;
    s.count = m_count;
    s.bound = bound;
    if (m_count == 0)
        return s;
    s.bias = double(m_mean);
    s.biasError = standardError(m_deviations, m_count);
    s.rmse = double(std::sqrt(m_meanSquare));
    const double mseError = standardError(m_squareDeviations, m_count);
    if (m_meanSquare > 0) {
        s.rmseError = mseError / (2 * s.rmse);
        if (bound > 0)
            s.efficiency = double(bound / m_meanSquare);
    } else {
        s.rmseError = m_count < 2 ? mseError : 0.0;
    }
    return s;
}
