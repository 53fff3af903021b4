#include "fourier/weighting.h"

#include "exactmath/extended.h"
#include "exactmath/extendedtrig.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace fourier {
namespace {

using exactmath::extendedCosine;
using exactmath::extendedCosines;
using exactmath::kFourPi;
using exactmath::kPi;
using exactmath::kSixPi;
using exactmath::kTrigVerifiedWindowSize;
using exactmath::kTwoPi;
using Wgt = TFastFourierWgtWin;

// Hamming: cosine2 cos(2pi d / N) + constant.
constexpr long double kHammingCosine2 = 0.456521739L;
constexpr long double kHammingConstant = 0.543478261L;

// The Blackman family: ((cosine2 c2 + constant) + cosine4 c4) + cosine6 c6,
// grouped so; Blackman itself has no c6 term.
struct BlackmanCoefficients
{
    long double cosine2;
    long double constant;
    long double cosine4;
    long double cosine6;
};
constexpr BlackmanCoefficients kBlackman{0.49656L, 0.42659L, 0.076848L, 0.0L};
constexpr BlackmanCoefficients kBlackmanHarris{0.48829L, 0.35875L, 0.14128L, 0.01168L};
constexpr BlackmanCoefficients kBlackmanNuttall{0.4891775L, 0.3635819L, 0.1365995L, 0.0106411L};

const BlackmanCoefficients& blackmanCoefficients(Wgt window)
{
    return window == Wgt::fwBlackman     ? kBlackman
           : window == Wgt::fwBlkmHarris ? kBlackmanHarris
                                         : kBlackmanNuttall;
}

// The weight formulas, one per window, shared by the scalar path (one cosine
// at a time) and the batch path (a whole array of cosines): the two must
// give the same bits, and with x87 long double and no contraction they do only
// when every product and sum is formed in the same order and grouping, which
// one definition guarantees.

// c = cos((d pi) / N).
long double cos2Weight(long double c)
{
    return c * c;
}

// c2 = cos((d 2pi) / N).
long double hammingWeight(long double c2)
{
    return kHammingCosine2 * c2 + kHammingConstant;
}

// All of Blackman; the other two of the family add withSixPiTerm to it.
long double blackmanWeight(const BlackmanCoefficients& k, long double c2, long double c4)
{
    return (k.cosine2 * c2 + k.constant) + k.cosine4 * c4;
}

// c6 = cos((d 6pi) / N).
long double withSixPiTerm(const BlackmanCoefficients& k, long double weight, long double c6)
{
    return weight + k.cosine6 * c6;
}

long double gaussWeight(long double d, long double size)
{
    const long double t = ((d * 3) / size) * 2;
    return std::exp((t * t) * -0.5L);
}

// The triangle is symmetric: points p - 1 and N - p share this weight.
long double triangleWeight(std::size_t p, long double size)
{
    return static_cast<long double>(2 * p) / size;
}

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
        const long double weight = triangleWeight(p, size);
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

// The batch cosine serves the sizes whose window arguments it was verified for.
bool batchSize(std::size_t n)
{
    return n >= 2 && n <= kTrigVerifiedWindowSize;
}

// Distances m = 0 .. N/2 from point N/2. The centred windows form d = p - N/2,
// which is -m below the centre and N/2 for point N; the windows with doubled
// angles use d = m throughout. Both give the same bits, the cosine being even,
// but each keeps the arguments it has always formed.
enum class DistanceSign { centred, positive };

// cosines[m] = cos((d c) / N) for every distance m.
void cosinesAtDistances(std::size_t n, long double c, DistanceSign sign,
                        std::span<long double> cosines)
{
    const std::size_t halfSize = n / 2;
    const long double size = static_cast<long double>(n);
    for (std::size_t m = 0; m <= halfSize; ++m) {
        const long double distance = static_cast<long double>(m);
        const bool negative = sign == DistanceSign::centred && m != halfSize;
        cosines[m] = ((negative ? -distance : distance) * c) / size;
    }
    extendedCosines(cosines, cosines);
}

// cos((m 4pi) / N), which is exactly the 2pi cosine at distance 2m wherever
// that exists (the reasoning of applyWithDoubledAngles); only the far half is
// evaluated.
void fourPiCosines(std::size_t n, std::span<const long double> twoPi,
                   std::span<long double> cosines)
{
    const std::size_t halfSize = n / 2;
    const std::size_t firstFar = halfSize / 2 + 1;
    for (std::size_t m = 0; m < firstFar; ++m)
        cosines[m] = twoPi[2 * m];
    const long double size = static_cast<long double>(n);
    for (std::size_t m = firstFar; m <= halfSize; ++m)
        cosines[m] = (static_cast<long double>(m) * kFourPi) / size;
    const std::span<long double> far = cosines.subspan(firstFar, halfSize + 1 - firstFar);
    extendedCosines(far, far);
}

// The weights of the Blackman family into weights; cosines is working space.
void blackmanBatchWeights(Wgt window, std::size_t n, std::span<long double> weights,
                          std::span<long double> cosines)
{
    cosinesAtDistances(n, kTwoPi, DistanceSign::positive, cosines);
    fourPiCosines(n, cosines, weights);
    const BlackmanCoefficients& k = blackmanCoefficients(window);
    for (std::size_t m = 0; m < weights.size(); ++m)
        weights[m] = blackmanWeight(k, cosines[m], weights[m]);
    if (window == Wgt::fwBlackman)
        return;
    cosinesAtDistances(n, kSixPi, DistanceSign::positive, cosines);
    for (std::size_t m = 0; m < weights.size(); ++m)
        weights[m] = withSixPiTerm(k, weights[m], cosines[m]);
}

// The windows whose weights come from the batch cosine, for batch sizes.
bool applyBatchWindow(Wgt window, Target points, std::span<long double> work)
{
    const std::size_t n = points.count();
    const std::size_t distances = n / 2 + 1;
    const std::span<long double> weights = work.first(distances);
    const std::span<long double> cosines = work.subspan(distances, distances);
    switch (window) {
    case Wgt::fwCos2:
        cosinesAtDistances(n, kPi, DistanceSign::centred, weights);
        for (long double& w : weights)
            w = cos2Weight(w);
        break;
    case Wgt::fwHamming:
        cosinesAtDistances(n, kTwoPi, DistanceSign::centred, weights);
        for (long double& w : weights)
            w = hammingWeight(w);
        break;
    case Wgt::fwBlackman:
    case Wgt::fwBlkmHarris:
    case Wgt::fwBlkmNuttall:
        blackmanBatchWeights(window, n, weights, cosines);
        break;
    default:
        return false;
    }
    for (std::size_t m = 0; m < distances; ++m)
        scaleAtDistance(points, m, weights[m]);
    return true;
}

void applyCentredWindow(Wgt window, Target points)
{
    const std::size_t n = points.count();
    const long double size = static_cast<long double>(n);
    const auto cosine = [n](long double d, long double c) { return windowCosine(d, c, n); };
    switch (window) {
    case Wgt::fwCos2:
        applyCentred(points, [&](long double d) { return cos2Weight(cosine(d, kPi)); });
        break;
    case Wgt::fwGauss:
        applyCentred(points, [size](long double d) { return gaussWeight(d, size); });
        break;
    case Wgt::fwHamming:
        applyCentred(points, [&](long double d) { return hammingWeight(cosine(d, kTwoPi)); });
        break;
    case Wgt::fwBlackman:
        applyWithDoubledAngles(points, [](long double, long double c2, long double c4) {
            return blackmanWeight(kBlackman, c2, c4);
        });
        break;
    case Wgt::fwBlkmHarris:
    case Wgt::fwBlkmNuttall:
        applyWithDoubledAngles(points, [&](long double d, long double c2, long double c4) {
            const BlackmanCoefficients& k = blackmanCoefficients(window);
            return withSixPiTerm(k, blackmanWeight(k, c2, c4), cosine(d, kSixPi));
        });
        break;
    default:
        break;
    }
}

void applyToTarget(Wgt window, Target points, std::span<const double> userWindow,
                   std::span<long double> work)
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
        if (!batchSize(points.count()) || !applyBatchWindow(window, points, work))
            applyCentredWindow(window, points);
        break;
    }
}

} // namespace

std::size_t windowWorkSize(std::size_t n)
{
    return batchSize(n) ? 2 * (n / 2 + 1) : 0;
}

void applyWindow(TFastFourierWgtWin window, std::span<double> points,
                 std::span<const double> userWindow, std::span<long double> work)
{
    applyToTarget(window, {points, {}}, userWindow, work);
}

void windowWeights(TFastFourierWgtWin window, std::span<long double> weights,
                   std::span<const double> userWindow, std::span<long double> work)
{
    std::fill(weights.begin(), weights.end(), 1.0L);
    applyToTarget(window, {{}, weights}, userWindow, work);
}

} // namespace fourier
