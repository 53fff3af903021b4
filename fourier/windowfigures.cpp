#include "fourier/windowfigures.h"

#include "fourier/plainfft.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <limits>
#include <numbers>
#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

namespace fourier {
namespace {

// The response is first sampled by a zero-padded transform on a grid of at
// least kGridPerLine points per line, which places every lobe; the figures
// are then refined on the exact response.
constexpr std::size_t kGridPerLine = 8;
// Points per line of the scan for a first null the grid stepped over, and
// the work (weights times points per line) that short windows may spend on
// a finer one: their lobes next to the main lobe are the narrowest (a
// Dolph-Chebyshev window's at 200 dB is 0.025 line wide at N = 8, 0.001 at
// N = 5), and each point costs only N operations.
constexpr std::size_t kScanPerLine = 32;
constexpr std::size_t kScanWork = std::size_t(1) << 14;
// Side-lobe peaks on the grid that are refined; the grid value of the
// highest lobe is within a few hundredths of a dB of its peak, so the true
// highest is among the first few.
constexpr std::size_t kSideLobeCandidates = 4;
// A lobe sampled at least kGridPerLine times per line shows at least this
// share of its peak on the grid (a sinc's lobe, the narrowest, shows
// cos(pi / 16) = 0.98 at worst); a candidate showing less than that share of
// a peak already refined cannot be the highest, nor can any after it.
constexpr double kGridPeakShortfall = 0.95;
// Refinements stop once an offset is known to this many lines, or after
// kMaxRefineSteps evaluations of the exact response.
constexpr double kOffsetTolerance = 1e-13;
constexpr int kMaxRefineSteps = 100;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

long double weightSum(std::span<const long double> weights)
{
    long double sum = 0.0L;
    for (long double w : weights)
        sum += w;
    return sum;
}

void validate(std::span<const long double> weights)
{
    if (weights.empty())
        throw std::invalid_argument("window figures need at least one weight");
    if (weights.size() > kMaxFigureWeights)
        throw std::invalid_argument("too many weights for window figures");
    for (long double w : weights)
        if (!std::isfinite(w))
            throw std::invalid_argument("window weights must be finite");
    if (weightSum(weights) == 0.0L)
        throw std::invalid_argument("window weights sum to zero: there is no main lobe");
}

// The exact response, with the weights' sum formed once for all evaluations.
struct Response
{
    std::span<const long double> weights;
    long double magnitudeAtZero;

    explicit Response(std::span<const long double> w)
        : weights(w), magnitudeAtZero(std::abs(weightSum(w)))
    {
    }
    Response(std::span<const long double> w, long double atZero)
        : weights(w), magnitudeAtZero(atZero)
    {
    }

    double operator()(double offset) const
    {
        // W = E(z^2) + z O(z^2), z = e^(-2 pi i offset / N), E and O holding the
        // even and the odd weights: two Horner chains, interleaved so that
        // neither waits for the other.
        const long double angle = -2.0L * std::numbers::pi_v<long double> * offset /
                                  static_cast<long double>(weights.size());
        const long double zRe = std::cos(angle);
        const long double zIm = std::sin(angle);
        const long double z2Re = zRe * zRe - zIm * zIm;
        const long double z2Im = 2 * zRe * zIm;
        long double evenRe = 0.0L;
        long double evenIm = 0.0L;
        long double oddRe = 0.0L;
        long double oddIm = 0.0L;
        std::size_t i = weights.size();
        if (i % 2)
            evenRe = weights[--i];
        while (i > 0) {
            const long double nextOddRe = oddRe * z2Re - oddIm * z2Im + weights[i - 1];
            oddIm = oddRe * z2Im + oddIm * z2Re;
            oddRe = nextOddRe;
            const long double nextEvenRe = evenRe * z2Re - evenIm * z2Im + weights[i - 2];
            evenIm = evenRe * z2Im + evenIm * z2Re;
            evenRe = nextEvenRe;
            i -= 2;
        }
        const long double re = evenRe + (oddRe * zRe - oddIm * zIm);
        const long double im = evenIm + (oddRe * zIm + oddIm * zRe);
        return double(std::sqrt(re * re + im * im) / magnitudeAtZero);
    }
};

// The response sampled at offsets j * step, j = 0 .. size(), step <= 1/kGridPerLine.
struct ResponseGrid
{
    std::vector<double> values;
    double step;

    double offset(std::size_t j) const { return double(j) * step; }
    std::size_t last() const { return values.size() - 1; }
};

std::size_t powerOfTwoAtLeast(std::size_t value)
{
    std::size_t size = 1;
    while (size < value)
        size *= 2;
    return size;
}

ResponseGrid responseGrid(std::span<const long double> weights)
{
    // Scaled to a largest weight of 1 so that no sum in double can overflow.
    long double largest = 0.0L;
    for (long double w : weights)
        largest = std::max(largest, std::abs(w));
    const std::size_t n = weights.size();
    const std::size_t size = powerOfTwoAtLeast(n * kGridPerLine);
    std::vector<std::complex<double>> padded(size);
    for (std::size_t i = 0; i < n; ++i)
        padded[i] = double(weights[i] / largest);
    plainFft<double>(padded);
    const double dc = std::abs(double(weightSum(weights) / largest));
    ResponseGrid grid{std::vector<double>(size / 2 + 1), double(n) / double(size)};
    for (std::size_t j = 0; j < grid.values.size(); ++j)
        grid.values[j] = std::abs(padded[j]) / dc;
    return grid;
}

// The offset tolerance brentMinimum stops at, near offset.
double brentTolerance(double offset)
{
    return std::sqrt(std::numeric_limits<double>::epsilon()) * std::abs(offset) + kOffsetTolerance;
}

// The offset in [low, high] where f is least, f being unimodal there: Brent's
// method, parabolic steps with golden-section steps as the fallback.
template <typename F> double brentMinimum(const F& f, double low, double high)
{
    const double golden = (3.0 - std::sqrt(5.0)) / 2.0;
    double x = low + golden * (high - low);
    double w = x;
    double v = x;
    double fx = f(x);
    double fw = fx;
    double fv = fx;
    double step = 0.0;
    double previousStep = 0.0;
    for (int i = 0; i < kMaxRefineSteps; ++i) {
        const double middle = (low + high) / 2;
        const double tolerance = brentTolerance(x);
        if (std::abs(x - middle) <= 2 * tolerance - (high - low) / 2)
            break;
        bool parabolic = false;
        if (std::abs(previousStep) > tolerance) {
            const double r = (x - w) * (fx - fv);
            double q = (x - v) * (fx - fw);
            double p = (x - v) * q - (x - w) * r;
            q = 2 * (q - r);
            if (q > 0)
                p = -p;
            q = std::abs(q);
            const double older = previousStep;
            previousStep = step;
            if (std::abs(p) < std::abs(q * older / 2) && p > q * (low - x) && p < q * (high - x)) {
                step = p / q;
                const double u = x + step;
                if (u - low < 2 * tolerance || high - u < 2 * tolerance)
                    step = x < middle ? tolerance : -tolerance;
                parabolic = true;
            }
        }
        if (!parabolic) {
            previousStep = (x < middle ? high : low) - x;
            step = golden * previousStep;
        }
        const double u = x + (std::abs(step) >= tolerance ? step : std::copysign(tolerance, step));
        const double fu = f(u);
        if (fu <= fx) {
            (u < x ? high : low) = x;
            v = w;
            fv = fw;
            w = x;
            fw = fx;
            x = u;
            fx = fu;
        } else {
            (u < x ? low : high) = u;
            if (fu <= fw || w == x) {
                v = w;
                fv = fw;
                w = u;
                fw = fu;
            } else if (fu <= fv || v == x || v == w) {
                v = u;
                fv = fu;
            }
        }
    }
    return x;
}

// Index of the first grid minimum after offset 0, or 0 when the response
// falls all the way to N/2.
std::size_t firstMinimum(const ResponseGrid& grid)
{
    const std::vector<double>& g = grid.values;
    for (std::size_t j = 1; j + 1 < g.size(); ++j)
        if (g[j] <= g[j - 1] && g[j] <= g[j + 1])
            return j;
    return 0;
}

// Where the response crosses level between inside (above) and outside
// (below): regula falsi with the Illinois step, which converges faster than
// bisection and keeps the crossing bracketed. Of the bracket's ends, the one
// nearer the level is the answer.
double crossing(const Response& response, double inside, double outside, double level)
{
    double fInside = response(inside) - level;
    double fOutside = response(outside) - level;
    // The grid may place the crossing on a sample the exact response puts a
    // rounding error to the other side of.
    if (fInside <= 0)
        return inside;
    if (fOutside >= 0)
        return outside;
    int lastMoved = 0;
    for (int i = 0; i < kMaxRefineSteps && std::abs(outside - inside) > kOffsetTolerance; ++i) {
        const double guess = (inside * fOutside - outside * fInside) / (fOutside - fInside);
        if (!(std::min(inside, outside) < guess && guess < std::max(inside, outside)))
            break;
        const double f = response(guess) - level;
        if (f >= 0) {
            inside = guess;
            fInside = f;
            if (lastMoved > 0)
                fOutside /= 2;
            lastMoved = 1;
        } else {
            outside = guess;
            fOutside = f;
            if (lastMoved < 0)
                fInside /= 2;
            lastMoved = -1;
        }
    }
    return std::abs(fInside) < std::abs(fOutside) ? inside : outside;
}

// Full width at which the main lobe falls to level, or NaN if it stays above
// it up to grid index end.
double fullWidth(const Response& response, const ResponseGrid& grid, std::size_t end, double level)
{
    std::size_t j = 1;
    while (j <= end && grid.values[j] >= level)
        ++j;
    if (j > end)
        return kNaN;
    return 2 * crossing(response, grid.offset(j - 1), grid.offset(j), level);
}

// A ratio of 0 is -infinity dB, without the division-by-zero fault log10(0) raises.
double decibels(double ratio)
{
    return ratio > 0 ? 20.0 * std::log10(ratio) : -std::numeric_limits<double>::infinity();
}

// Grid indices of the response's local maxima beyond index from.
std::vector<std::size_t> gridPeaks(const ResponseGrid& grid, std::size_t from)
{
    const std::vector<double>& g = grid.values;
    std::vector<std::size_t> peaks;
    for (std::size_t j = from + 1; j <= grid.last(); ++j)
        if (g[j] >= g[j - 1] && (j == grid.last() || g[j] >= g[j + 1]))
            peaks.push_back(j);
    return peaks;
}

// The highest lobe beyond the first null. When the grid shows no minimum,
// a null firstNull found in its last interval leaves one lobe, up to N/2.
double highestSideLobe(const Response& response, const ResponseGrid& grid, std::size_t null,
                       double firstNull)
{
    if (null == 0) {
        if (std::isnan(firstNull))
            return -std::numeric_limits<double>::infinity();
        const double half = grid.offset(grid.last());
        const double peak = brentMinimum([&](double f) { return -response(f); }, firstNull, half);
        return decibels(std::max(response(peak), response(half)));
    }
    std::vector<std::size_t> peaks = gridPeaks(grid, null);
    const std::size_t count = std::min(peaks.size(), kSideLobeCandidates);
    std::partial_sort(
        peaks.begin(), peaks.begin() + std::ptrdiff_t(count), peaks.end(),
        [&](std::size_t a, std::size_t b) { return grid.values[a] > grid.values[b]; });
    double highest = 0.0;
    for (std::size_t k = 0; k < count; ++k) {
        const std::size_t j = peaks[k];
        if (grid.values[j] < highest * kGridPeakShortfall)
            break;
        const double peak = brentMinimum([&](double f) { return -response(f); }, grid.offset(j - 1),
                                         grid.offset(std::min(j + 1, grid.last())));
        highest = std::max({highest, response(peak), grid.values[j]});
    }
    return decibels(highest);
}

double scanStep(std::size_t n)
{
    return std::min(1.0 / double(kScanPerLine), double(n) / double(kScanWork));
}

// Where the main lobe's first minimum is looked for: from a point of the
// main lobe (no null lies nearer) to end. The grid can step over a side
// lobe narrower than its spacing, so its first minimum may be a later one;
// a minimum lies at or before the grid index after it, which is end. When
// the grid shows no minimum, end is N/2, where the response of real weights
// is mirror-symmetric and so stationary: a null just below N/2 whose lobe
// peaks at N/2 must not pass for a response falling all the way, so the
// last grid interval is scanned.
struct NullSearch
{
    double start;
    double end;
    bool toHalf;
};

NullSearch nullSearch(const ResponseGrid& grid, std::size_t null, double halfAmplitudeOffset)
{
    if (null == 0)
        return {std::max(halfAmplitudeOffset, grid.offset(grid.last() - 1)),
                grid.offset(grid.last()), true};
    return {halfAmplitudeOffset, grid.offset(null + 1), false};
}

// Offsets that bracket the first minimum of the exact response on the
// search, scanned at scanStep(N). At N/2 the mirror image of the point before
// stands for the point after.
std::pair<double, double> firstNullBracket(const Response& response, const NullSearch& search,
                                           double step)
{
    double previous = search.start;
    double rPrevious = response(previous);
    double at = std::min(previous + step, search.end);
    double rAt = response(at);
    while (at < search.end) {
        const double next = std::min(at + step, search.end);
        const double rNext = response(next);
        if (rAt <= rPrevious && rAt <= rNext)
            return {previous, next};
        previous = at;
        rPrevious = rAt;
        at = next;
        rAt = rNext;
    }
    return {previous, search.end};
}

double firstNull(const Response& response, const ResponseGrid& grid, std::size_t null,
                 double bandwidth6dB, std::size_t n)
{
    const double halfAmplitude = std::isfinite(bandwidth6dB) ? bandwidth6dB / 2 : 0.0;
    const NullSearch search = nullSearch(grid, null, halfAmplitude);
    const auto [low, high] = firstNullBracket(response, search, scanStep(n));
    const double at = brentMinimum(
        [&](double f) {
            const double r = response(f);
            return r * r;
        },
        low, high);
    // A minimum at N/2 itself is the response falling all the way.
    const bool belowHalf =
        search.end - at > 2 * brentTolerance(search.end) && response(at) < response(search.end);
    return !search.toHalf || belowHalf ? at : kNaN;
}

// A side-lobe peak refined by the parabola through its three samples in dB.
struct LobePeak
{
    double octave; // log2 of the offset in lines
    double level;  // dB
};

std::optional<LobePeak> refinedPeak(const ResponseGrid& grid, std::size_t j)
{
    const double below = grid.values[j - 1];
    const double at = grid.values[j];
    const double above = grid.values[j + 1];
    if (!(below > 0 && at > 0 && above > 0))
        return std::nullopt;
    const double yBelow = decibels(below);
    const double yAt = decibels(at);
    const double yAbove = decibels(above);
    const double curvature = yBelow - 2 * yAt + yAbove;
    const double shift = curvature < 0 ? (yBelow - yAbove) / (2 * curvature) : 0.0;
    return LobePeak{std::log2(grid.offset(j) + shift * grid.step),
                    yAt - (yBelow - yAbove) * shift / 4};
}

double leastSquaresSlope(const std::vector<LobePeak>& peaks)
{
    double meanX = 0;
    double meanY = 0;
    for (const LobePeak& p : peaks) {
        meanX += p.octave;
        meanY += p.level;
    }
    meanX /= double(peaks.size());
    meanY /= double(peaks.size());
    double sxy = 0;
    double sxx = 0;
    for (const LobePeak& p : peaks) {
        sxy += (p.octave - meanX) * (p.level - meanY);
        sxx += (p.octave - meanX) * (p.octave - meanX);
    }
    return sxx > 0 ? sxy / sxx : kNaN;
}

double sideLobeFallOff(const ResponseGrid& grid, std::size_t null)
{
    if (null == 0)
        return kNaN;
    const double lines = double(grid.last()) * grid.step * 2;
    const double from = lines / 64;
    const double to = lines / 16;
    std::vector<LobePeak> peaks;
    for (std::size_t j : gridPeaks(grid, null)) {
        if (j == grid.last() || grid.offset(j) < from || grid.offset(j) > to)
            continue;
        if (const auto peak = refinedPeak(grid, j))
            peaks.push_back(*peak);
    }
    if (peaks.size() < std::size_t(kFallOffLobes))
        return kNaN;
    return leastSquaresSlope(peaks);
}

// sum w[n] w[n + distance] / sum w^2.
double overlapCorrelation(std::span<const long double> weights, long double sumOfSquares,
                          std::size_t distance)
{
    long double sum = 0.0L;
    for (std::size_t i = 0; i + distance < weights.size(); ++i)
        sum += weights[i] * weights[i + distance];
    return double(sum / sumOfSquares);
}

} // namespace

double windowResponse(std::span<const long double> weights, double offset)
{
    return Response(weights)(offset);
}

double windowCoherentGain(std::span<const long double> weights)
{
    validate(weights);
    return double(weightSum(weights) / static_cast<long double>(weights.size()));
}

void windowResponses(std::span<const long double> weights, std::span<const double> offsets,
                     std::span<double> responses)
{
    const Response response(weights);
    for (std::size_t i = 0; i < offsets.size() && i < responses.size(); ++i)
        responses[i] = response(offsets[i]);
}

WindowResponse::WindowResponse(std::span<const long double> weights)
    : m_weights(weights.begin(), weights.end()), m_magnitudeAtZero(std::abs(weightSum(weights)))
{
}

double WindowResponse::operator()(double offset) const
{
    return Response(m_weights, m_magnitudeAtZero)(offset);
}

WindowFigures windowFigures(std::span<const long double> weights)
{
    validate(weights);
    const Response response(weights);
    const long double n = static_cast<long double>(weights.size());
    const long double sum = weightSum(weights);
    long double sumOfSquares = 0.0L;
    for (long double w : weights)
        sumOfSquares += w * w;
    const ResponseGrid grid = responseGrid(weights);
    const std::size_t null = firstMinimum(grid);
    const std::size_t mainLobeEnd = null == 0 ? grid.last() : null;
    WindowFigures figures{};
    figures.coherentGain = double(sum / n);
    figures.noiseBandwidth = double(n * sumOfSquares / (sum * sum));
    figures.scallopingLoss = -decibels(response(0.5));
    figures.bandwidth3dB = fullWidth(response, grid, mainLobeEnd, std::sqrt(0.5));
    figures.bandwidth6dB = fullWidth(response, grid, mainLobeEnd, 0.5);
    figures.firstNull = firstNull(response, grid, null, figures.bandwidth6dB, weights.size());
    figures.highestSideLobe = highestSideLobe(response, grid, null, figures.firstNull);
    figures.processingLoss = 10.0 * std::log10(figures.noiseBandwidth);
    figures.worstCaseLoss = figures.scallopingLoss + figures.processingLoss;
    figures.sideLobeFallOff = sideLobeFallOff(grid, null);
    figures.overlapCorrelation50 = overlapCorrelation(weights, sumOfSquares, weights.size() / 2);
    figures.overlapCorrelation75 = overlapCorrelation(weights, sumOfSquares, weights.size() / 4);
    return figures;
}

} // namespace fourier
