/*
 * Computes the test signal, a cosine and two sines plus uniform noise, one sample at a time, and
 * the true figures to compare estimates with. sample and components use the same step and
 * amplitude constants, so the stated truth follows the signal.
 */
#include "testsignal.h"

#include "extendedtrig.h"

#include <cfloat>
#include <cmath>
#include <numbers>

static_assert(LDBL_MANT_DIG == 64, "the samples are specified in x87 extended precision");

namespace testsignal {

namespace {

constexpr long double kCosineStep = 0.5L;
constexpr long double kFixedSineStep = 0.075L;
constexpr long double kHarmonicStep = 0.01L;
constexpr long double kNoiseScale = 0.06L;
constexpr long double kAmplitude = 10.0L;

// The fast sine and cosine are used only for the sample numbers and harmonics
// whose arguments were checked against sinl and cosl.
bool trigVerified(int i, int m)
{
    return i <= fourier::kTrigVerifiedSamples && m >= 0 && m <= fourier::kTrigVerifiedHarmonics;
}

long double sine(long double x, bool verified)
{
    return verified ? fourier::extendedSine(x) : sinl(x);
}

long double cosine(long double x, bool verified)
{
    return verified ? fourier::extendedCosine(x) : cosl(x);
}

} // namespace

double Component::frequency() const
{
    return step / (2 * std::numbers::pi) / kSamplingInterval;
}

// Need not be whole: a step of 0.5 at N = 1024 gives about 81.49, between two lines.
double Component::line(int N) const
{
    return step / (2 * std::numbers::pi) * N;
}

std::array<Component, 3> components(int m)
{
    const auto amplitude = double(kAmplitude);
    return {{
        {Waveform::Cosine, double(kCosineStep), amplitude},
        {Waveform::Sine, double(kFixedSineStep), amplitude},
        {Waveform::Sine, double(kHarmonicStep * m), amplitude},
    }};
}

NoiseStatistics noise(int n)
{
    if (n <= 0)
        return {0.0, 0.0};
    // R is uniform on 0 .. n-1: mean (n-1)/2, variance (n^2-1)/12.
    const double scale = double(kNoiseScale * kAmplitude);
    // sample subtracts n/2 from R, not the mean (n-1)/2, which leaves -0.5. For n = 100 the scale
    // is 0.6, the mean -0.3 and the deviation 0.6 * sqrt(9999 / 12), about 17.32.
    return {scale * -0.5, scale * std::sqrt((double(n) * n - 1.0) / 12.0)};
}

double sample(int i, int m, std::int32_t R, int n)
{
    const long double noise = (R - 0.5L * n) * kNoiseScale;
    const bool verified = trigVerified(i, m);
    // The grouping here and the order of the sums below fix the rounding in extended precision;
    // regrouping can change a sample's last bits.
    const long double a = sine((kHarmonicStep * i) * m, verified);
    const long double b = sine(kFixedSineStep * i, verified) + a;
    const long double c = cosine(kCosineStep * i, verified) + b;
    return static_cast<double>((c + noise) * kAmplitude);
}

} // namespace testsignal
