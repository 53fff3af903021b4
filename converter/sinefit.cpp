#include "converter/sinefit.h"

#include "benchcore/printed.h"

#include "fourier/fastfourier.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <numbers>
#include <stdexcept>
#include <vector>

namespace {

constexpr long double kPi = std::numbers::pi_v<long double>;

// The parameters of x[t] ~ a cos(w t) + b sin(w t) + c, t counted from the
// record's middle, w in radians per sample.
struct Model
{
    long double a = 0;
    long double b = 0;
    long double c = 0;
    long double w = 0;
};

template <std::size_t M> using Matrix = std::array<std::array<long double, M + 1>, M>;

// Solves the M normal equations held with their right side as column M, by
// elimination with partial pivoting; false when singular.
template <std::size_t M> bool solve(Matrix<M>& m, std::array<long double, M>& x)
{
    for (std::size_t col = 0; col < M; ++col) {
        std::size_t pivot = col;
        for (std::size_t r = col + 1; r < M; ++r)
            if (std::abs(m[r][col]) > std::abs(m[pivot][col]))
                pivot = r;
        if (m[pivot][col] == 0)
            return false;
        std::swap(m[col], m[pivot]);
        for (std::size_t r = col + 1; r < M; ++r) {
            const long double factor = m[r][col] / m[col][col];
            for (std::size_t k = col; k <= M; ++k)
                m[r][k] -= factor * m[col][k];
        }
    }
    for (std::size_t r = M; r-- > 0;) {
        long double sum = m[r][M];
        for (std::size_t k = r + 1; k < M; ++k)
            sum -= m[r][k] * x[k];
        x[r] = sum / m[r][r];
    }
    return true;
}

// Adds one sample's row of derivatives and its target to the normal equations.
template <std::size_t M>
void accumulate(Matrix<M>& m, const std::array<long double, M>& row, long double target)
{
    for (std::size_t i = 0; i < M; ++i) {
        for (std::size_t j = i; j < M; ++j)
            m[i][j] += row[i] * row[j];
        m[i][M] += row[i] * target;
    }
}

template <std::size_t M> void mirror(Matrix<M>& m)
{
    for (std::size_t i = 0; i < M; ++i)
        for (std::size_t j = 0; j < i; ++j)
            m[i][j] = m[j][i];
}

// Calls visit(i, t, cos w t, sin w t) for the samples i = 0 .. n-1, t counted
// from the record's middle. The phase turns by one complex product a sample,
// in long double (rounding grows by about 1e-19 a step), and is set afresh
// from cos and sin every kAnchor samples, so two libm calls a sample are
// saved at an error far below a 24-bit converter's noise.
constexpr std::size_t kAnchor = 4096;

template <typename Visit>
void walkPhase(std::size_t n, long double w, long double middle, Visit visit)
{
    const long double stepCos = std::cos(w);
    const long double stepSin = std::sin(w);
    long double c = 0;
    long double s = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const long double t = static_cast<long double>(i) - middle;
        if (i % kAnchor == 0) {
            c = std::cos(w * t);
            s = std::sin(w * t);
        }
        visit(i, t, c, s);
        const long double turned = c * stepCos - s * stepSin;
        s = s * stepCos + c * stepSin;
        c = turned;
    }
}

// Radians per sample of the largest tone, from a Hann-weighted transform.
double startingFrequency(std::span<const double> samples)
{
    const std::size_t n = samples.size();
    const std::size_t size = std::bit_ceil(n);
    TFastFourier fft;
    fft.SetSpectrumSize(int(size));
    for (std::size_t i = 0; i < n; ++i) {
        const long double hann =
            0.5L - 0.5L * std::cos(2 * kPi * (static_cast<long double>(i) + 0.5L) / n);
        fft.SetSampleReal(int(i) + 1, double(hann * samples[i]));
    }
    fft.ComplexFFT(1);
    const std::span<const double> points = fft.PointData();
    // Squared: the parabola through the logarithms places the peak alike.
    const auto magnitude = [&](std::size_t k) {
        return points[2 * k] * points[2 * k] + points[2 * k + 1] * points[2 * k + 1];
    };
    std::size_t peak = 1;
    for (std::size_t k = 2; k + 1 <= size / 2; ++k)
        if (magnitude(k) > magnitude(peak))
            peak = k;
    // Only where all three are positive: no logarithm of zero.
    double shift = 0;
    if (magnitude(peak - 1) > 0 && magnitude(peak + 1) > 0) {
        const double below = std::log(magnitude(peak - 1));
        const double at = std::log(magnitude(peak));
        const double above = std::log(magnitude(peak + 1));
        const double curvature = 2 * at - below - above;
        if (curvature > 0)
            shift = (above - below) / (2 * curvature);
    }
    return double(2 * kPi * (double(peak) + shift) / double(size));
}

// The amplitudes and offset at a fixed frequency (the three-parameter fit).
bool fitLinear(std::span<const double> x, long double middle, Model& model)
{
    Matrix<3> m{};
    walkPhase(x.size(), model.w, middle,
              [&](std::size_t i, long double, long double c, long double s) {
                  accumulate<3>(m, {c, s, 1.0L}, x[i]);
              });
    mirror<3>(m);
    std::array<long double, 3> p{};
    if (!solve<3>(m, p))
        return false;
    model.a = p[0];
    model.b = p[1];
    model.c = p[2];
    return true;
}

// One Gauss-Newton step in all four parameters; the frequency's change, or
// NaN when the equations are singular.
long double stepAll(std::span<const double> x, long double middle, Model& model)
{
    Matrix<4> m{};
    walkPhase(x.size(), model.w, middle,
              [&](std::size_t i, long double t, long double c, long double s) {
                  accumulate<4>(m, {c, s, 1.0L, t * (model.b * c - model.a * s)}, x[i]);
              });
    mirror<4>(m);
    std::array<long double, 4> p{};
    if (!solve<4>(m, p))
        return std::numeric_limits<long double>::quiet_NaN();
    model.a = p[0];
    model.b = p[1];
    model.c = p[2];
    model.w += p[3];
    return p[3];
}

long double meanSquareResidual(std::span<const double> x, long double middle, const Model& model)
{
    long double sum = 0;
    walkPhase(x.size(), model.w, middle,
              [&](std::size_t i, long double, long double c, long double s) {
                  const long double r = x[i] - (model.a * c + model.b * s + model.c);
                  sum += r * r;
              });
    return sum / static_cast<long double>(x.size());
}

void validate(const SineFitSettings& s)
{
    if (!std::isfinite(s.sampleRate) || s.sampleRate <= 0)
        throw std::invalid_argument("the sample rate must be a positive finite number of Hz");
    if (!std::isfinite(s.fullScale) || s.fullScale <= 0)
        throw std::invalid_argument("the full scale must be a positive finite amplitude");
    if (s.frequencyHz &&
        (!std::isfinite(*s.frequencyHz) || *s.frequencyHz < 0 || *s.frequencyHz > s.sampleRate / 2))
        throw std::invalid_argument(printed(
            "the fundamental must lie in 0 .. %g Hz (half the sample rate)", s.sampleRate / 2));
}

SineFit failed(std::string why)
{
    SineFit fit;
    fit.amplitudeDbfs = fit.sinadDb = fit.enobBits = Figure::notMeasurable(why);
    fit.failure = std::move(why);
    return fit;
}

std::string sampleFault(std::span<const double> samples)
{
    if (samples.size() < kSineFitMinSamples)
        return printed("too few samples: %zu where the fit takes %zu or more", samples.size(),
                       kSineFitMinSamples);
    for (std::size_t i = 0; i < samples.size(); ++i)
        if (!std::isfinite(samples[i]))
            return printed("sample %zu is %g, not a number", i, samples[i]);
    const auto [low, high] = std::minmax_element(samples.begin(), samples.end());
    if (*low == *high)
        return printed("no tone: every sample is %g", *low);
    return {};
}

// Converged when the last step moves the phase at the record's ends by less
// than this many radians.
constexpr long double kPhaseTolerance = 1e-13L;

} // namespace

SineFit fitSine(std::span<const double> samples, const SineFitSettings& settings)
{
    validate(settings);
    if (const std::string fault = sampleFault(samples); !fault.empty())
        return failed(fault);
    const std::size_t n = samples.size();
    const long double middle = static_cast<long double>(n - 1) / 2;
    const long double radiansPerHz = 2 * kPi / settings.sampleRate;
    // One line of the record: how close to DC or Nyquist a tone may sit.
    const long double line = 2 * kPi / static_cast<long double>(n);

    Model model;
    model.w =
        settings.frequencyHz ? *settings.frequencyHz * radiansPerHz : startingFrequency(samples);
    // Gauss-Newton wanders off a tone within a line or so of DC or Nyquist,
    // where the tone and its mirror image are one lobe.
    if (model.w < 1.5L * line || model.w > kPi - 1.5L * line)
        return failed(printed("the tone at %.4g Hz lies at %s", double(model.w / radiansPerHz),
                              model.w < line ? "DC" : "Nyquist"));
    if (!fitLinear(samples, middle, model))
        return failed("the samples fit no sine at the starting frequency");
    int iterations = 0;
    for (;;) {
        const long double step = stepAll(samples, middle, model);
        ++iterations;
        if (!std::isfinite(step))
            return failed("the fit's equations are singular: no tone to fit");
        if (std::abs(step) * middle < kPhaseTolerance)
            break;
        if (iterations == kSineFitIterations)
            return failed(printed("the fit did not converge in %d steps", iterations));
    }
    if (model.w < line || model.w > kPi - line)
        return failed(printed("the tone at %.4g Hz lies at %s", double(model.w / radiansPerHz),
                              model.w < line ? "DC" : "Nyquist"));

    const long double residual = meanSquareResidual(samples, middle, model);
    const long double power = (model.a * model.a + model.b * model.b) / 2;
    if (!(power > 10 * residual))
        return failed("no tone stands 10 dB above what the fit leaves");

    SineFit fit;
    fit.clipping = clippingReason(samples, settings.fullScale);
    fit.iterations = iterations;
    fit.frequencyHz = double(model.w / radiansPerHz);
    fit.amplitude = double(std::sqrt(2 * power));
    // a cos + b sin = A cos(w t + phi) with phi = atan2(-b, a), at t = -middle.
    fit.phase = double(std::remainder(std::atan2(-model.b, model.a) - model.w * middle, 2 * kPi));
    fit.offset = double(model.c);
    fit.residualRms = double(std::sqrt(residual));
    fit.amplitudeDbfs = Figure::of(20 * std::log10(fit.amplitude / settings.fullScale));
    if (residual == 0) {
        fit.sinadDb = fit.enobBits = Figure::notMeasurable("the fit leaves nothing");
        return fit;
    }
    const double sinad = double(10 * std::log10(power / residual));
    fit.sinadDb = Figure::of(sinad);
    fit.enobBits = Figure::of((sinad - 1.76 - fit.amplitudeDbfs.value) / 6.02);
    return fit;
}
