#include "estimation/dtftpeakestimator.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>
#include <utility>

namespace {

constexpr int kMaxSteps = 60;
constexpr double kLastStep = 1e-6;
// A tenth of the nano-line the answer is placed within.
constexpr double kMaxError = 1e-10;
// No Newton step is longer than this, so a start on the lobe's flank climbs
// rather than jumps to another lobe.
constexpr double kMaxStep = 0.25;

struct Slope
{
    // |Y|^2 and its first and second derivatives in f (lines).
    double value;
    double first;
    double second;
};

// |Y(f)|^2 and its derivatives in one pass over y, from the sums about the
// centre: |Y| is the same, and so are its derivatives.
Slope powerSlope(std::span<const double> y, double f)
{
    const auto n = y.size();
    const auto sums = lineestimator::centredSums(y, f);
    const double s0r = sums[0].real(), s0i = sums[0].imag();
    const double s1r = sums[1].real(), s1i = sums[1].imag();
    const double s2r = sums[2].real(), s2i = sums[2].imag();
    // Y' = -i c S1, Y'' = -c^2 S2 with c = 2 pi / N.
    const double c = 2 * std::numbers::pi / double(n);
    const double d1r = c * s1i;
    const double d1i = -c * s1r;
    const double d2r = -c * c * s2r;
    const double d2i = -c * c * s2i;
    return {s0r * s0r + s0i * s0i, 2 * (s0r * d1r + s0i * d1i),
            2 * (d1r * d1r + d1i * d1i + s0r * d2r + s0i * d2i)};
}

// |Y|^2 a step from where slope was taken, to second order: the step's
// cube is far below what the amplitude shows.
double quadratic(const Slope& slope, double step)
{
    return slope.value + step * (slope.first + step * slope.second / 2);
}

} // namespace

DtftPeakEstimator::DtftPeakEstimator(const EstimatorWindow& window)
    : m_tone(window.tone), m_halfWidth(window.lobeHalfWidth)
{
    long double sum = 0;
    for (const long double w : window.weights)
        sum += w;
    m_weightSum = double(sum);
}

LineEstimate DtftPeakEstimator::estimate(const SpectrumLines& spectrum, double nearLine) const
{
    Unmeasurable why = Unmeasurable::none;
    const std::optional<int> peak = lineestimator::lobePeak(spectrum, nearLine, m_halfWidth, why);
    if (!peak)
        return {why, 0, 0};
    if (!(m_weightSum > 0))
        return {Unmeasurable::noWindow, 0, 0};
    const std::span<const double> y = spectrum.weightedSamples();
    const ToneEstimator::Estimate start = spectrum.toneEstimate(*m_tone, nearLine);
    const double low = *peak - 1.0;
    const double high = *peak + 1.0;
    double f = start.valid ? std::clamp(start.line, low, high) : double(*peak);
    Slope slope = powerSlope(y, f);
    // |Y(f)|^2: the last pass's, or carried along the last step.
    double power = slope.value;
    // The last pass's point and slope, for the secant of the curvature.
    std::optional<std::pair<double, Slope>> last;
    for (int step = 0; step < kMaxSteps; ++step) {
        // Uphill by Newton where |Y|^2 is concave, by a fixed stride elsewhere.
        const bool newton = slope.second < 0;
        double move = newton ? -slope.first / slope.second : std::copysign(kMaxStep, slope.first);
        move = std::clamp(move, -kMaxStep, kMaxStep);
        const double next = std::clamp(f + move, low, high);
        if (next == f)
            break;
        // Newton's error after a step is about the step squared: past this
        // step the maximum is placed far inside 1e-9 line, and |Y|^2 is
        // carried along the step, so no further pass is needed.
        if (newton && std::abs(move) < kLastStep) {
            power = quadratic(slope, move);
            f = next;
            break;
        }
        // More exactly the error is |F'''/(2F'')| step^2 (F = |Y|^2), F''' the
        // secant of the last two passes' F'': below kMaxError this step is
        // the last one too.
        if (newton && last && next == f + move) {
            const double third = (slope.second - last->second.second) / (f - last->first);
            if (std::abs(third / (2 * slope.second)) * move * move < kMaxError) {
                power = quadratic(slope, move);
                f = next;
                break;
            }
        }
        last = {f, slope};
        f = next;
        slope = powerSlope(y, f);
        power = slope.value;
    }
    if (f <= low || f >= high || !(power > 0))
        return {Unmeasurable::outsidePeak, 0, 0};
    return {Unmeasurable::none, f, 2 * std::sqrt(power) / m_weightSum};
}
