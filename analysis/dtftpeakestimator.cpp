#include "analysis/dtftpeakestimator.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr int kMaxSteps = 60;
constexpr double kLastStep = 1e-6;
// No Newton step is longer than this, so a start on the lobe's flank climbs
// rather than jumps to another lobe.
constexpr double kMaxStep = 0.25;
// The rotation e^(-2 pi i f n / N) is recomputed this often, so its
// recurrence's rounding never builds up.
constexpr int kBlock = 64;

struct Slope
{
    // |Y|^2 and its first and second derivatives in f (lines).
    double value;
    double first;
    double second;
};

// |Y(f)|^2 and its derivatives in one pass over y.
Slope powerSlope(std::span<const double> y, double f)
{
    const auto n = y.size();
    const double w = -2 * std::numbers::pi * f / double(n);
    const double stepRe = std::cos(w);
    const double stepIm = std::sin(w);
    double s0r = 0, s0i = 0, s1r = 0, s1i = 0, s2r = 0, s2i = 0;
    for (std::size_t start = 0; start < n; start += kBlock) {
        const double phase =
            std::fmod(f * double(start), double(n)) * (-2 * std::numbers::pi) / double(n);
        double zr = std::cos(phase);
        double zi = std::sin(phase);
        const std::size_t end = std::min(n, start + kBlock);
        for (std::size_t i = start; i < end; ++i) {
            const double vr = y[i] * zr;
            const double vi = y[i] * zi;
            const double t = double(i);
            s0r += vr;
            s0i += vi;
            s1r += t * vr;
            s1i += t * vi;
            s2r += t * t * vr;
            s2i += t * t * vi;
            const double nr = zr * stepRe - zi * stepIm;
            zi = zr * stepIm + zi * stepRe;
            zr = nr;
        }
    }
    // Y' = -i c S1, Y'' = -c^2 S2 with c = 2 pi / N.
    const double c = 2 * std::numbers::pi / double(n);
    const double d1r = c * s1i;
    const double d1i = -c * s1r;
    const double d2r = -c * c * s2r;
    const double d2i = -c * c * s2i;
    return {s0r * s0r + s0i * s0i, 2 * (s0r * d1r + s0i * d1i),
            2 * (d1r * d1r + d1i * d1i + s0r * d2r + s0i * d2i)};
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
    const std::optional<int> peak =
        lineestimator::lobePeak(spectrum.fft(), nearLine, m_halfWidth, why);
    if (!peak)
        return {why, 0, 0};
    if (!(m_weightSum > 0))
        return {Unmeasurable::noWindow, 0, 0};
    const std::span<const double> y = spectrum.weightedSamples();
    const ToneEstimator::Estimate start = m_tone->estimate(spectrum.fft(), nearLine);
    const double low = *peak - 1.0;
    const double high = *peak + 1.0;
    double f = start.valid ? std::clamp(start.line, low, high) : double(*peak);
    Slope slope = powerSlope(y, f);
    for (int step = 0; step < kMaxSteps; ++step) {
        // Uphill by Newton where |Y|^2 is concave, by a fixed stride elsewhere.
        double move =
            slope.second < 0 ? -slope.first / slope.second : std::copysign(kMaxStep, slope.first);
        move = std::clamp(move, -kMaxStep, kMaxStep);
        const double next = std::clamp(f + move, low, high);
        if (next == f)
            break;
        f = next;
        // Newton's error after a step is about the step squared: past this
        // step the maximum is placed far inside 1e-9 line, and |Y| at a
        // maximum moves only to second order, so no further pass is needed.
        if (std::abs(move) < kLastStep && slope.second < 0)
            break;
        slope = powerSlope(y, f);
    }
    if (f <= low || f >= high || !(slope.value > 0))
        return {Unmeasurable::outsidePeak, 0, 0};
    return {Unmeasurable::none, f, 2 * std::sqrt(slope.value) / m_weightSum};
}
