/*
 * Works out the bounds and the SNR in closed form, each from the variance that noiseVariance()
 * derives from the noise level.
 */
#include "analysis/cramerrao.h"

#include <cmath>
#include <limits>
#include <numbers>

namespace cramerrao {

double noiseVariance(int n)
{
    const double spread = testsignal::noise(n).spread;
    return spread * spread;
}

double lineBound(const testsignal::Component& component, int n, int N)
{
    // 12 N^2 / ((2 pi)^2 eta N (N^2 - 1)) with 1/eta = 2 s^2 / A^2.
    const long double size = N;
    const long double amplitude = component.amplitude;
    const long double twoPi = 2 * std::numbers::pi_v<long double>;
    // One N of the formula has cancelled, leaving a single size factor. N must be at least 2, as N
    // = 1 makes the denominator 0.
    const long double numerator = 12 * size * 2 * noiseVariance(n);
    const long double denominator = twoPi * twoPi * amplitude * amplitude * (size * size - 1);
    return double(numerator / denominator);
}

double amplitudeBound(const testsignal::Component& component, int n, int N)
{
    // Scales to percent before squaring: amplitude 50, variance 1 and N = 8 give 2 * 2 * 2 / 8 =
    // 1.
    const long double percent = 100.0L / component.amplitude;
    return double(percent * percent * 2 * noiseVariance(n) / N);
}

double snrDb(const testsignal::Component& component, int n)
{
    const double variance = noiseVariance(n);
    if (variance == 0)
        return std::numeric_limits<double>::infinity();
    return 10 * std::log10(component.amplitude * component.amplitude / (2 * variance));
}

} // namespace cramerrao
