#include "weighting.h"

#include "extended.h"
#include "extendedtrig.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace fourier {
namespace {

using Wgt = TFastFourierWgtWin;

// cos((d c) / N); the fast cosine is used only for the sizes whose arguments
// it was checked against cosl for.
long double windowCosine(long double d, long double c, std::size_t n)
{
    const long double argument = (d * c) / static_cast<long double>(n);
    return n <= kTrigVerifiedWindowSize ? extendedCosine(argument) : std::cos(argument);
}

// Where the weights go: multiplied into the N interleaved points, or, when
// only the weights are wanted, stored unrounded into N weights.
struct Target
{
    std::span<double> points;
    std::span<long double> weights;

    std::size_t count() const { return weights.empty() ? points.size() / 2 : weights.size(); }
};

// The weight stays in extended precision; only the products are rounded.
void scalePoint(Target target, std::size_t p, long double weight)
{
    if (!target.weights.empty()) {
        target.weights[p] = weight;
        return;
    }
    target.points[2 * p] = static_cast<double>(weight * target.points[2 * p]);
    target.points[2 * p + 1] = static_cast<double>(weight * target.points[2 * p + 1]);
}

void applyTriangle(Target points)
{
    const std::size_t n = points.count();
    const long double size = static_cast<long double>(n);
    for (std::size_t p = 1; p <= n / 2; ++p) {
        const long double weight = static_cast<long double>(2 * p) / size;
        scalePoint(points, p - 1, weight);
        scalePoint(points, n - p, weight);
    }
}

// A centred window's weight depends on d = p - N/2 only through an argument
// (d * c) / N or ((d * 3) / N) * 2, which is exactly negated with d, and the
// cosine and the square are even; so w(p) and w(N - p) are identical and each
// pair needs one evaluation. Point N/2 (d = 0) and point N (d = N/2) stand alone.
template <typename Weight> void applyCentred(Target points, Weight weight)
{
    const std::size_t n = points.count();
    const long double halfSize = static_cast<long double>(n) / 2;
    scalePoint(points, n - 1, weight(static_cast<long double>(n) - halfSize));
    if (n < 2)
        return;
    scalePoint(points, n / 2 - 1, weight(0.0L));
    for (std::size_t p = 1; p < n / 2; ++p) {
        const long double w = weight(static_cast<long double>(p) - halfSize);
        scalePoint(points, p - 1, w);
        scalePoint(points, n - p - 1, w);
    }
}

// Scales the points at distance m from point N/2: points N/2 - m and N/2 + m,
// or only point N when m = N/2.
void scaleAtDistance(Target points, std::size_t m, long double weight)
{
    const std::size_t centre = points.count() / 2 - 1;
    scalePoint(points, centre + m, weight);
    if (m > 0 && m <= centre)
        scalePoint(points, centre - m, weight);
}

// The windows with a cos(4 pi d / N) term. Its argument (d * 4pi) / N is
// (2d * 2pi) / N exactly, 4pi being 2 * 2pi, so that cosine at distance m from
// the centre is the 2pi cosine at distance 2m, which the points there need
// anyway whenever 2m <= N/2. Distances are visited in chains m, m/2, ... down
// to an odd one, starting from the largest, so the cosine is at hand.
// weight(d, cos(2 pi d / N), cos(4 pi d / N)) gives the weight.
template <typename Weight> void applyWithDoubledAngles(Target points, Weight weight)
{
    const std::size_t n = points.count();
    const auto cosine = [n](long double d, long double c) { return windowCosine(d, c, n); };
    if (n < 2) {
        applyCentred(points, [&](long double d) {
            return weight(d, cosine(d, kTwoPi), cosine(d, kFourPi));
        });
        return;
    }
    const std::size_t halfSize = n / 2;
    scaleAtDistance(points, 0, weight(0.0L, cosine(0.0L, kTwoPi), cosine(0.0L, kFourPi)));
    for (std::size_t odd = 1; odd <= halfSize; odd += 2) {
        std::size_t m = odd;
        while (2 * m <= halfSize)
            m *= 2;
        long double cosineOfDouble = cosine(static_cast<long double>(m), kFourPi);
        for (;;) {
            const long double d = static_cast<long double>(m);
            const long double cosineOfD = cosine(d, kTwoPi);
            scaleAtDistance(points, m, weight(d, cosineOfD, cosineOfDouble));
            if (m == odd)
                break;
            m /= 2;
            cosineOfDouble = cosineOfD;
        }
    }
}

void applyUserWindow(Target points, std::span<const double> userWindow)
{
    for (std::size_t p = 0; p < userWindow.size(); ++p)
        scalePoint(points, p, userWindow[p]);
}

void applyCentredWindow(Wgt window, Target points)
{
    const std::size_t n = points.count();
    const long double size = static_cast<long double>(n);
    const auto cosine = [n](long double d, long double c) { return windowCosine(d, c, n); };
    switch (window) {
    case Wgt::fwCos2:
        applyCentred(points, [&](long double d) {
            const long double c = cosine(d, kPi);
            return c * c;
        });
        break;
    case Wgt::fwGauss:
        applyCentred(points, [size](long double d) {
            const long double t = ((d * 3) / size) * 2;
            return std::exp((t * t) * -0.5L);
        });
        break;
    case Wgt::fwHamming:
        applyCentred(
            points, [&](long double d) { return 0.456521739L * cosine(d, kTwoPi) + 0.543478261L; });
        break;
    case Wgt::fwBlackman:
        applyWithDoubledAngles(points, [](long double, long double c2, long double c4) {
            return (0.49656L * c2 + 0.42659L) + 0.076848L * c4;
        });
        break;
    case Wgt::fwBlkmHarris:
        applyWithDoubledAngles(points, [&](long double d, long double c2, long double c4) {
            return ((0.48829L * c2 + 0.35875L) + 0.14128L * c4) + 0.01168L * cosine(d, kSixPi);
        });
        break;
    case Wgt::fwBlkmNuttall:
        applyWithDoubledAngles(points, [&](long double d, long double c2, long double c4) {
            return ((0.4891775L * c2 + 0.3635819L) + 0.1365995L * c4) +
                   0.0106411L * cosine(d, kSixPi);
        });
        break;
    default:
        break;
    }
}

void applyToTarget(TFastFourierWgtWin window, Target points, std::span<const double> userWindow)
{
    switch (window) {
    case Wgt::fwRectangle:
        break;
    case Wgt::fwTriangle:
        applyTriangle(points);
        break;
    case Wgt::fwUserDef:
        applyUserWindow(points, userWindow);
        break;
    default:
        applyCentredWindow(window, points);
        break;
    }
}

} // namespace

void applyWindow(TFastFourierWgtWin window, std::span<double> points,
                 std::span<const double> userWindow)
{
    applyToTarget(window, {points, {}}, userWindow);
}

void windowWeights(TFastFourierWgtWin window, std::span<long double> weights,
                   std::span<const double> userWindow)
{
    std::fill(weights.begin(), weights.end(), 1.0L);
    applyToTarget(window, {{}, weights}, userWindow);
}

} // namespace fourier
