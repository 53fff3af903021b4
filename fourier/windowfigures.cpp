#include "fourier/windowfigures.h"

#include "fourier/fastfourier.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <numbers>
#include <stdexcept>
#include <vector>

namespace fourier {
namespace {

// The response is first sampled on a grid of 1/kGridPerLine line by a
// zero-padded transform, which places every lobe; the figures are then
// refined on the exact response.
constexpr int kGridPerLine = 8;
// Golden-section and bisection steps: each shrinks an eighth of a line to
// well below 1e-9 line.
constexpr int kRefineSteps = 48;
// Side-lobe peaks on the grid that are refined; the grid value of the
// highest lobe is within a few hundredths of a dB of its peak, so the true
// highest is among the first few.
constexpr std::size_t kSideLobeCandidates = 4;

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

// |W(j / kGridPerLine)| / |W(0)| for j = 0 .. kGridPerLine * N / 2.
std::vector<double> responseGrid(std::span<const long double> weights)
{
    // Scaled to a largest weight of 1 so that no sum in double can overflow.
    long double largest = 0.0L;
    for (long double w : weights)
        largest = std::max(largest, std::abs(w));
    const int n = int(weights.size());
    TFastFourier padded;
    padded.SetSpectrumSize(n * kGridPerLine);
    for (int i = 0; i < n; ++i)
        padded.SetSampleReal(i + 1, double(weights[std::size_t(i)] / largest));
    padded.ComplexFFT(+1);
    const double dc = std::abs(double(weightSum(weights) / largest));
    std::vector<double> grid(std::size_t(n * kGridPerLine / 2 + 1));
    for (std::size_t j = 0; j < grid.size(); ++j)
        grid[j] = std::hypot(padded.RealPart(int(j) + 1), padded.ImagPart(int(j) + 1)) / dc;
    return grid;
}

double gridOffset(std::size_t j)
{
    return double(j) / kGridPerLine;
}

// The offset in [low, high] where f is largest, f being unimodal there.
double goldenMaximum(const std::function<double(double)>& f, double low, double high)
{
    const double ratio = (std::sqrt(5.0) - 1.0) / 2.0;
    double a = high - ratio * (high - low);
    double b = low + ratio * (high - low);
    double fa = f(a);
    double fb = f(b);
    for (int step = 0; step < kRefineSteps; ++step) {
        if (fa < fb) {
            low = a;
            a = b;
            fa = fb;
            b = low + ratio * (high - low);
            fb = f(b);
        } else {
            high = b;
            b = a;
            fb = fa;
            a = high - ratio * (high - low);
            fa = f(a);
        }
    }
    return (low + high) / 2;
}

// Index of the first grid minimum after offset 0, or 0 when the response
// falls all the way to N/2.
std::size_t firstMinimum(const std::vector<double>& grid)
{
    for (std::size_t j = 1; j + 1 < grid.size(); ++j)
        if (grid[j] <= grid[j - 1] && grid[j] <= grid[j + 1])
            return j;
    return 0;
}

// Full width at which the main lobe falls to level, or NaN if it stays above
// it up to grid index end.
double fullWidth(std::span<const long double> weights, const std::vector<double>& grid,
                 std::size_t end, double level)
{
    std::size_t j = 1;
    while (j <= end && grid[j] >= level)
        ++j;
    if (j > end)
        return std::numeric_limits<double>::quiet_NaN();
    double inside = gridOffset(j - 1);
    double outside = gridOffset(j);
    for (int step = 0; step < kRefineSteps; ++step) {
        const double middle = (inside + outside) / 2;
        (windowResponse(weights, middle) >= level ? inside : outside) = middle;
    }
    return inside + outside;
}

// A ratio of 0 is -infinity dB, without the division-by-zero fault log10(0) raises.
double decibels(double ratio)
{
    return ratio > 0 ? 20.0 * std::log10(ratio) : -std::numeric_limits<double>::infinity();
}

double highestSideLobe(std::span<const long double> weights, const std::vector<double>& grid,
                       std::size_t null)
{
    if (null == 0)
        return -std::numeric_limits<double>::infinity();
    std::vector<std::size_t> peaks;
    const std::size_t last = grid.size() - 1;
    for (std::size_t j = null + 1; j <= last; ++j)
        if (grid[j] >= grid[j - 1] && (j == last || grid[j] >= grid[j + 1]))
            peaks.push_back(j);
    const std::size_t count = std::min(peaks.size(), kSideLobeCandidates);
    std::partial_sort(peaks.begin(), peaks.begin() + std::ptrdiff_t(count), peaks.end(),
                      [&](std::size_t a, std::size_t b) { return grid[a] > grid[b]; });
    const auto response = [&](double f) { return windowResponse(weights, f); };
    double highest = 0.0;
    for (std::size_t k = 0; k < count; ++k) {
        const std::size_t j = peaks[k];
        const double peak =
            goldenMaximum(response, gridOffset(j - 1), gridOffset(std::min(j + 1, last)));
        highest = std::max({highest, response(peak), grid[j]});
    }
    return decibels(highest);
}

} // namespace

double windowResponse(std::span<const long double> weights, double offset)
{
    // Horner's scheme in z = e^(-2 pi i offset / N), from the last weight down.
    const long double angle =
        -2.0L * std::numbers::pi_v<long double> * offset / static_cast<long double>(weights.size());
    const long double zRe = std::cos(angle);
    const long double zIm = std::sin(angle);
    long double re = 0.0L;
    long double im = 0.0L;
    for (auto w = weights.rbegin(); w != weights.rend(); ++w) {
        const long double nextRe = re * zRe - im * zIm + *w;
        im = re * zIm + im * zRe;
        re = nextRe;
    }
    return double(std::sqrt(re * re + im * im) / std::abs(weightSum(weights)));
}

WindowFigures windowFigures(std::span<const long double> weights)
{
    validate(weights);
    const long double n = static_cast<long double>(weights.size());
    const long double sum = weightSum(weights);
    long double sumOfSquares = 0.0L;
    for (long double w : weights)
        sumOfSquares += w * w;
    const std::vector<double> grid = responseGrid(weights);
    const std::size_t null = firstMinimum(grid);
    const std::size_t mainLobeEnd = null == 0 ? grid.size() - 1 : null;
    WindowFigures figures{};
    figures.coherentGain = double(sum / n);
    figures.noiseBandwidth = double(n * sumOfSquares / (sum * sum));
    figures.scallopingLoss = -decibels(windowResponse(weights, 0.5));
    figures.highestSideLobe = highestSideLobe(weights, grid, null);
    figures.bandwidth3dB = fullWidth(weights, grid, mainLobeEnd, std::sqrt(0.5));
    figures.bandwidth6dB = fullWidth(weights, grid, mainLobeEnd, 0.5);
    return figures;
}

} // namespace fourier
