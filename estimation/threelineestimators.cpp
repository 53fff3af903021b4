/*
 * Places a tone between lines from the peak line and its two neighbours. estimate() gets the peak
 * from lobePeak, puts the three complex lines through the formula m_kind selects, and leaves the
 * amplitude to lineestimator::corrected. The formulas report failure as NaN, which estimate()
 * turns into a reason. Jacobsen's factor depends on the window alone, so the constructor works it
 * out once.
 */
#include "estimation/threelineestimators.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <stdexcept>

namespace threeline {

namespace {

// quinn2 passes squares, so x >= 0 and both logarithms have positive arguments. tau(0) is about
// 0.234, not 0; only the difference of two taus matters.
double tau(double x)
{
    const double root = std::sqrt(2.0 / 3.0);
    return std::log(3 * x * x + 6 * x + 1) / 4 -
           std::sqrt(6.0) / 24 * std::log((x + 1 - root) / (x + 1 + root));
}

// Re((X(k-1) - X(k+1)) / (2X(k) - X(k-1) - X(k+1))), the ratio candan and
// jacobsen share.
double centredRatio(const std::array<std::complex<double>, 3>& x)
{
    const std::complex<double> denominator = 2.0 * x[1] - x[0] - x[2];
    if (std::norm(denominator) == 0)
        return std::nan("");
    return ((x[0] - x[2]) / denominator).real();
}

} // namespace

double quinn2(const std::array<std::complex<double>, 3>& x)
{
    if (std::norm(x[1]) == 0)
        return std::nan("");
    const double a1 = (x[0] / x[1]).real();
    const double a2 = (x[2] / x[1]).real();
    const double d1 = a1 / (1 - a1);
    const double d2 = -a2 / (1 - a2);
    return (d1 + d2) / 2 + tau(d2 * d2) - tau(d1 * d1);
}

double candan(const std::array<std::complex<double>, 3>& x, int n)
{
    const double pi = std::numbers::pi;
    // The correction shows at small n: at n = 4 a ratio of 0.5 becomes about 0.59, while for large
    // n the result nears the ratio itself.
    return n / pi * std::atan(std::tan(pi / n) * centredRatio(x));
}

double jacobsen(const std::array<std::complex<double>, 3>& x, double correction)
{
    return correction * centredRatio(x);
}

double parabolic(const std::array<std::complex<double>, 3>& x)
{
    if (std::norm(x[0]) == 0 || std::norm(x[1]) == 0 || std::norm(x[2]) == 0)
        return std::nan("");
    const double left = std::log(std::abs(x[0]));
    const double centre = std::log(std::abs(x[1]));
    const double right = std::log(std::abs(x[2]));
    const double curvature = left - 2 * centre + right;
    // A maximum needs negative curvature, and the negated test also catches NaN. Logarithms 0, 1
    // and 0.5 give -1.5, hence an offset of 1/6 towards the larger right line.
    if (!(curvature < 0))
        return std::nan("");
    return (left - right) / (2 * curvature);
}

JacobsenCorrection jacobsenCorrection(std::span<const long double> weights,
                                      TFastFourierWgtWin ordinal)
{
    switch (ordinal) {
    case TFastFourierWgtWin::fwCos2:
    case TFastFourierWgtWin::fwHamming:
    case TFastFourierWgtWin::fwBlackman:
    case TFastFourierWgtWin::fwBlkmHarris:
        break;
    default:
        return {1.0, ordinal == TFastFourierWgtWin::fwRectangle ||
                         ordinal > TFastFourierWgtWin::fwUserDef};
    }
    // A tone d off line 0 reads W(m - d) on line m; small d, as the paper's
    // factors are fitted near the peak.
    constexpr double d = 1e-3;
    const std::vector<double> w(weights.begin(), weights.end());
    const std::array<std::complex<double>, 3> x = {lineestimator::kernel(w, -1 - d).first,
                                                   lineestimator::kernel(w, -d).first,
                                                   lineestimator::kernel(w, 1 - d).first};
    // The known offset over the ratio it produces: a ratio of 0.0005 read for d = 0.001 gives a
    // factor of 2.
    return {d / centredRatio(x), true};
}

} // namespace threeline

ThreeLineEstimator::ThreeLineEstimator(EstimatorKind kind, const EstimatorWindow& window)
    : m_kind(kind), m_tone(window.tone), m_halfWidth(window.lobeHalfWidth)
{
    switch (kind) {
    case EstimatorKind::quinn2:
    case EstimatorKind::candan:
    case EstimatorKind::parabolic:
        return;
    case EstimatorKind::jacobsen: {
        const auto correction = threeline::jacobsenCorrection(window.weights, window.ordinal);
        m_correction = correction.factor;
        m_corrected = correction.published;
        return;
    }
    default:
        throw std::invalid_argument("Not a three-line estimator: " +
                                    std::string(estimatorkind::name(kind)));
    }
}

double ThreeLineEstimator::offset(const std::array<std::complex<double>, 3>& x, int n) const
{
    switch (m_kind) {
    case EstimatorKind::quinn2:
        return threeline::quinn2(x);
    case EstimatorKind::candan:
        return threeline::candan(x, n);
    case EstimatorKind::jacobsen:
        return threeline::jacobsen(x, m_correction);
    // The constructor throws for any kind but the four, so only parabolic arrives here.
    default:
        return threeline::parabolic(x);
    }
}

LineEstimate ThreeLineEstimator::estimate(const SpectrumLines& spectrum, double nearLine) const
{
    Unmeasurable why = Unmeasurable::none;
    const std::optional<int> peak = lineestimator::lobePeak(spectrum, nearLine, m_halfWidth, why);
    if (!peak)
        return {why, 0, 0};
    const int n = spectrum.size();
    const std::array<std::complex<double>, 3> x = {spectrum.line(*peak - 1), spectrum.line(*peak),
                                                   spectrum.line(*peak + 1)};
    const double d = offset(x, n);
    // NaN is handled before the range check, which it would fail too, losing the distinction
    // between a zero line and a formula without an answer.
    if (std::isnan(d)) {
        const bool zero = std::ranges::any_of(x, [](auto v) { return std::norm(v) == 0; });
        return {zero ? Unmeasurable::zeroLine : Unmeasurable::outsidePeak, 0, 0};
    }
    if (!(std::abs(d) <= 1))
        return {Unmeasurable::outsidePeak, 0, 0};
    return lineestimator::corrected(spectrum, *m_tone, *peak, d);
}
