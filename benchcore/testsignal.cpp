/*
 * Synthesises the test signal and derives its true frequencies and noise figures from the same
 * constants. Single samples and batches group their arguments alike and then pass through the same
 * summing and rounding steps, which keeps their results bit-identical. Batches work through a
 * fixed stack buffer: arguments first, then the fast functions on the leading samples they were
 * checked for, then sinl and cosl on the rest. No state is kept here, so the noise depends on the
 * draws the caller supplies.
 */
#include "benchcore/testsignal.h"

#include "exactmath/extendedtrig.h"

#include <algorithm>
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
    return i <= exactmath::kTrigVerifiedSamples && m >= 0 && m <= exactmath::kTrigVerifiedHarmonics;
}

long double sine(long double x, bool verified)
{
    return verified ? exactmath::extendedSine(x) : sinl(x);
}

long double cosine(long double x, bool verified)
{
    return verified ? exactmath::extendedCosine(x) : cosl(x);
}

// The noise-free sum of the three waves, in the formula's order.
long double sumWaves(long double harmonicSine, long double fixedSine, long double cosineTerm)
{
    // Floating-point addition is not associative, so regrouping these two sums could change a
    // sample's last bits.
    const long double b = fixedSine + harmonicSine;
    return cosineTerm + b;
}

// Samples are synthesised this many at a time, their waves on the stack.
constexpr std::size_t kChunk = 256;

// How many of count samples from first on have verified arguments.
std::size_t verifiedCount(int first, std::size_t count, int m)
{
    if (!trigVerified(first, m))
        return 0;
    // The last verified sample number counts too, hence the + 1: starting exactly on it leaves one
    // verified sample.
    return std::min(count, static_cast<std::size_t>(exactmath::kTrigVerifiedSamples - first + 1));
}

// Each wave's arguments, then its values: the batch for the verified samples,
// sinl/cosl beyond.
struct Waves
{
    long double harmonic[kChunk];
    long double fixed[kChunk];
    long double cosine[kChunk];

    void evaluate(int first, std::size_t count, int m)
    {
        for (std::size_t k = 0; k < count; ++k) {
            const int i = first + static_cast<int>(k);
            // The product is grouped as in sample(), since another order could round to a
            // different argument.
            harmonic[k] = (kHarmonicStep * i) * m;
            fixed[k] = kFixedSineStep * i;
            cosine[k] = kCosineStep * i;
        }
        const std::size_t verified = verifiedCount(first, count, m);
        // Values overwrite arguments in place; past the verified prefix the arrays still hold
        // arguments, which the loop below turns into values.
        exactmath::extendedSines(std::span(harmonic, verified), std::span(harmonic, verified));
        exactmath::extendedSines(std::span(fixed, verified), std::span(fixed, verified));
        exactmath::extendedCosines(std::span(cosine, verified), std::span(cosine, verified));
        for (std::size_t k = verified; k < count; ++k) {
            harmonic[k] = sinl(harmonic[k]);
            fixed[k] = sinl(fixed[k]);
            cosine[k] = cosl(cosine[k]);
        }
    }
};

} // namespace

double Component::frequency() const
{
    return step / (2 * std::numbers::pi) / kSamplingInterval;
}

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
    // Without this case n = 0 would take the square root of -1/12.
    if (n <= 0)
        return {0.0, 0.0};
    // R is uniform on 0 .. n-1: mean (n-1)/2, variance (n^2-1)/12.
    const double scale = double(kNoiseScale * kAmplitude);
    // Subtracting n/2 from the mean (n-1)/2 leaves -0.5 whatever n is; n = 50 gives mean -0.3 and
    // spread about 8.66.
    return {scale * -0.5, scale * std::sqrt((double(n) * n - 1.0) / 12.0)};
}

double withNoise(long double waves, std::int32_t R, int n)
{
    // The factor 0.5L keeps the half for odd n: with n = 5, R from 0 to 4 gives -2.5 to 1.5 before
    // scaling.
    const long double noise = (R - 0.5L * n) * kNoiseScale;
    return static_cast<double>((waves + noise) * kAmplitude);
}

double sample(int i, int m, std::int32_t R, int n)
{
    const bool verified = trigVerified(i, m);
    return withNoise(sumWaves(sine((kHarmonicStep * i) * m, verified),
                              sine(kFixedSineStep * i, verified),
                              cosine(kCosineStep * i, verified)),
                     R, n);
}

void fillSamples(int first, int m, int n, NoiseDraw draw, std::span<double> samples)
{
    Waves waves;
    for (std::size_t start = 0; start < samples.size(); start += kChunk) {
        const std::size_t count = std::min(kChunk, samples.size() - start);
        waves.evaluate(first + static_cast<int>(start), count, m);
        // Draws are taken in ascending sample order, so chunking does not change which draw a
        // sample gets.
        for (std::size_t k = 0; k < count; ++k)
            samples[start + k] =
                withNoise(sumWaves(waves.harmonic[k], waves.fixed[k], waves.cosine[k]), draw(n), n);
    }
}

// Stores the sums before any rounding to double, so withNoise can later round just once.
void fillWaves(int first, int m, std::span<long double> waves)
{
    Waves chunk;
    for (std::size_t start = 0; start < waves.size(); start += kChunk) {
        const std::size_t count = std::min(kChunk, waves.size() - start);
        chunk.evaluate(first + static_cast<int>(start), count, m);
        for (std::size_t k = 0; k < count; ++k)
            waves[start + k] = sumWaves(chunk.harmonic[k], chunk.fixed[k], chunk.cosine[k]);
    }
}

} // namespace testsignal
