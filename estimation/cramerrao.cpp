/*
 * Works out noise variances and turns them into lower bounds and signal-to-noise ratios. The
 * Component overloads derive the variance from noise level n and pass it to the overloads on plain
 * amplitude and variance, where the formulas stand. Amplitudes must be non-zero and line bounds
 * need N of at least 2, or a divisor becomes zero.
 */
#include "estimation/cramerrao.h"

#include <cmath>
#include <limits>
#include <numbers>

namespace cramerrao {

double noiseVariance(int n)
{
    const double spread = testsignal::noise(n).spread;
    return spread * spread;
}

double noiseVariance(const signalsource::NoiseModel& noise,
                     const std::optional<signalsource::Quantiser>& quantiser)
{
    long double variance = 0;
    if (noise.kind == signalsource::NoiseKind::gaussian)
        variance = static_cast<long double>(noise.sigma) * noise.sigma;
    else if (noise.kind == signalsource::NoiseKind::uniform)
        variance = noiseVariance(noise.range);
    // Adds to the noise variance even when that is 0. With fullScale 1 and 3 bits, step is 2^-2 =
    // 0.25 and the term 0.0625 / 12.
    if (quantiser) {
        const long double step =
            std::ldexp(static_cast<long double>(quantiser->fullScale), 1 - quantiser->bits);
        variance += step * step / 12;
    }
    return double(variance);
}

double lineBound(double amplitude, double variance, int N)
{
    // 12 N^2 / ((2 pi)^2 eta N (N^2 - 1)) with 1/eta = 2 s^2 / A^2.
    const long double size = N;
    const long double a = amplitude;
    const long double twoPi = 2 * std::numbers::pi_v<long double>;
    // One N of the N^2 cancels against the N in the denominator.
    const long double numerator = 12 * size * 2 * variance;
    const long double denominator = twoPi * twoPi * a * a * (size * size - 1);
    return double(numerator / denominator);
}

double amplitudeBound(double amplitude, double variance, int N)
{
    // Amplitude 2, variance 0.02 and N = 100 give 50 * 50 * 0.04 / 100 = 1.
    const long double percent = 100.0L / amplitude;
    return double(percent * percent * 2 * variance / N);
}

double lineBound(const testsignal::Component& component, int n, int N)
{
    return lineBound(component.amplitude, noiseVariance(n), N);
}

double amplitudeBound(const testsignal::Component& component, int n, int N)
{
    return amplitudeBound(component.amplitude, noiseVariance(n), N);
}

double snrDb(const testsignal::Component& component, int n)
{
    return snrDb(component.amplitude, noiseVariance(n));
}

double snrDb(double amplitude, double variance)
{
    // Returns early so that the division by zero below never happens.
    if (variance == 0)
        return std::numeric_limits<double>::infinity();
    return 10 * std::log10(amplitude * amplitude / (2 * variance));
}

} // namespace cramerrao
