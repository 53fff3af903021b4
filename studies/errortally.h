// Running statistics of one estimate's errors over the study's draws: their
// mean and the mean of their squares, each with its sum of squared
// deviations (Welford's update; Chan, Golub and LeVeque's merge). The result
// depends on the order errors are added and tallies merged, so the study
// fixes both.
#pragma once

#include <cstdint>
#include <optional>

// One quantity's accuracy, in its unit (lines, or percent of the amplitude).
struct ErrorSummary
{
    // Draws that gave an estimate.
    std::int64_t count = 0;
    // Mean error, and its standard error s / sqrt(K) (s the sample standard
    // deviation of the errors).
    double bias = 0;
    double biasError = 0;
    // sqrt(mean of squared errors), and its standard error by the delta
    // method: SE(MSE) / (2 RMSE), SE(MSE) = sqrt(var(e^2) / K) from the
    // sample variance of the squared errors; 0 when every error is 0.
    // Both standard errors are +infinity for fewer than two draws.
    double rmse = 0;
    double rmseError = 0;
    // Cramér–Rao bound on the variance, in the unit squared; 0 without noise.
    double bound = 0;
    // bound / MSE; empty where it is not defined (a bound or an MSE of 0).
    std::optional<double> efficiency;
};

class ErrorTally
{
public:
    // Everything a tally holds, for a partial study to carry to its merge
    // without a bit lost.
    struct State
    {
        std::int64_t count = 0;
        long double mean = 0;
        long double deviations = 0;
        long double meanSquare = 0;
        long double squareDeviations = 0;

        friend bool operator==(const State&, const State&) = default;
    };

    ErrorTally() = default;
    explicit ErrorTally(const State& state);
    State state() const;

    void add(double error);
    // As if other's errors had been added after this one's, in their order.
    void merge(const ErrorTally& other);
    ErrorSummary summary(double bound) const;
    std::int64_t count() const { return m_count; }

private:
    std::int64_t m_count = 0;
    long double m_mean = 0;
    long double m_deviations = 0;
    long double m_meanSquare = 0;
    long double m_squareDeviations = 0;
};
