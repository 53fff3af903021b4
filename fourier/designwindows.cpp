#include "fourier/designwindows.h"

#include "exactmath/extended.h"
#include "fourier/plainfft.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <complex>
#include <cstddef>
#include <limits>
#include <span>
#include <vector>

namespace fourier {
namespace {

using exactmath::kPi;

// weight(d) at every point, d = p - N/2 for points p = 1 .. N.
template <typename Weight> std::vector<long double> centred(std::size_t n, Weight weight)
{
    const long double halfSize = static_cast<long double>(n) / 2;
    std::vector<long double> weights(n);
    for (std::size_t i = 0; i < n; ++i)
        weights[i] = weight(static_cast<long double>(i + 1) - halfSize);
    return weights;
}

// I0(x) by its power series, whose terms are all positive: no cancellation,
// and for x <= 100 the largest term is below 1e43.
long double besselI0(long double x)
{
    const long double quarterSquare = x * x / 4;
    long double term = 1.0L;
    long double sum = 1.0L;
    for (int k = 1; k < 1000 && term > sum * std::numeric_limits<long double>::epsilon(); ++k) {
        term *= quarterSquare / (static_cast<long double>(k) * k);
        sum += term;
    }
    return sum;
}

// T_M(x0 cos psi) for 0 <= psi <= pi/2, with x0 - 1 and 1 - cos psi carried
// separately: near the main lobe's edge x0 cos psi is within 1e-9 of 1 for
// long designs, and forming it first would lose the digits that decide the
// side lobes.
long double chebyshevAt(long double order, long double x0, long double x0Minus1, long double psi)
{
    const long double halfSine = std::sin(psi / 2);
    const long double excess = x0Minus1 - 2 * x0 * halfSine * halfSine; // x0 cos psi - 1
    if (excess >= 0)
        return std::cosh(order * std::log1p(excess + std::sqrt(excess * (2 + excess))));
    return std::cos(order * 2 * std::asin(std::sqrt(std::min(-excess / 2, 1.0L))));
}

// Samples T_M(x0 cos(2 pi k / size)), k = 0 .. size - 1, folding every angle
// into 0 .. pi/2 by the polynomial's parity.
std::vector<std::complex<long double>> chebyshevSamples(std::size_t order, long double x0,
                                                        long double x0Minus1, std::size_t size)
{
    std::vector<std::complex<long double>> samples(size);
    const long double m = static_cast<long double>(order);
    for (std::size_t k = 0; k < size; ++k) {
        std::size_t folded = std::min(k, size - k);
        long double sign = 1.0L;
        if (4 * folded > size) {
            folded = size / 2 - folded;
            sign = order % 2 ? -1.0L : 1.0L;
        }
        const long double psi = 2 * kPi * static_cast<long double>(folded) / size;
        samples[k] = sign * chebyshevAt(m, x0, x0Minus1, psi);
    }
    return samples;
}

std::size_t powerOfTwoAbove(std::size_t value)
{
    std::size_t size = 1;
    while (size <= value)
        size *= 2;
    return size;
}

// The flat-tops' coefficients as published, c_0 first.
constexpr std::array<long double, 4> kHft70{1.0L, 1.90796L, 1.07349L, 0.18199L};
constexpr std::array<long double, 5> kHft90d{1.0L, 1.942604L, 1.340318L, 0.440811L, 0.043097L};
constexpr std::array<long double, 5> kHft95{1.0L, 1.9383379L, 1.3045202L, 0.4028270L, 0.0350665L};

std::span<const long double> flatTopCoefficients(FlatTop which)
{
    switch (which) {
    case FlatTop::hft70:
        return kHft70;
    case FlatTop::hft90d:
        return kHft90d;
    case FlatTop::hft95:
        break;
    }
    return kHft95;
}

} // namespace

std::vector<long double> kaiserWindow(std::size_t n, long double beta)
{
    const long double peak = besselI0(beta);
    const long double size = static_cast<long double>(n);
    return centred(n, [&](long double d) {
        const long double u = 2 * d / size;
        const long double inside = std::max((1 - u) * (1 + u), 0.0L);
        return besselI0(beta * std::sqrt(inside)) / peak;
    });
}

std::vector<long double> chebyshevWindow(std::size_t n, long double sideLobeLevel)
{
    std::vector<long double> weights(n, 0.0L);
    const std::size_t order = n - 2;
    if (order == 0) {
        weights[0] = 1.0L;
        return weights;
    }
    const long double t =
        std::acosh(std::pow(10.0L, sideLobeLevel / 20)) / static_cast<long double>(order);
    const long double x0Minus1 = 2 * std::sinh(t / 2) * std::sinh(t / 2);
    const std::size_t size = powerOfTwoAbove(2 * order);
    std::vector<std::complex<long double>> spectrum =
        chebyshevSamples(order, 1 + x0Minus1, x0Minus1, size);
    plainFft<long double>(spectrum);
    // Harmonic j of T_M(x0 cos phi) is the weight at d = j / 2: the points with
    // |d| < N/2 take harmonics 2 - N .. N - 2 in steps of 2.
    for (std::size_t i = 0; i + 1 < n; ++i) {
        const std::size_t harmonic = (2 * i + 2 + size - n) % size;
        weights[i] = spectrum[harmonic].real();
    }
    const long double centre = spectrum[order % 2].real();
    for (long double& w : weights)
        w /= centre;
    return weights;
}

std::vector<long double> tukeyWindow(std::size_t n, long double alpha)
{
    const long double size = static_cast<long double>(n);
    const long double flatHalf = (1 - alpha) * size / 2;
    const long double taperWidth = alpha * size;
    return centred(n, [&](long double d) {
        const long double distance = std::abs(d);
        if (alpha == 0 || distance <= flatHalf)
            return 1.0L;
        const long double c = std::cos(((distance - flatHalf) * kPi) / taperWidth);
        return c * c;
    });
}

std::vector<long double> gaussianWindow(std::size_t n, long double alpha)
{
    const long double size = static_cast<long double>(n);
    return centred(n, [&](long double d) {
        const long double t = alpha * 2 * d / size;
        return std::exp(-t * t / 2);
    });
}

std::vector<long double> flatTopWindow(std::size_t n, FlatTop which)
{
    const std::span<const long double> c = flatTopCoefficients(which);
    long double total = 0.0L;
    for (long double ck : c)
        total += ck;
    const long double size = static_cast<long double>(n);
    return centred(n, [&](long double d) {
        long double sum = 0.0L;
        for (std::size_t k = 0; k < c.size(); ++k)
            sum += c[k] * std::cos(2 * kPi * static_cast<long double>(k) * d / size);
        return sum / total;
    });
}

} // namespace fourier
