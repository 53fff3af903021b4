// The accuracy study's noise: the distribution of the bench's noise term,
// reproducible per (seed, draw, sample), different for another seed or draw.
#include "benchcore/testsignal.h"
#include "sources/studynoise.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <set>
#include <vector>

namespace {

constexpr int kSamples = 2048;

// The noise term of a sample alone: the sample formula with no waves.
double noiseTerm(std::int32_t R, int n)
{
    return testsignal::withNoise(0.0L, R, n);
}

// Over 10^6 noise terms (489 draws of 2048 samples) the mean and variance
// match testsignal::noise(n) within 3 standard errors. The standard error of
// the sample variance is sqrt((m4 - s^4) / K) with m4 the sample fourth
// central moment. At n = 1 every R is 0: the term is constant.
TEST(StudyNoise, NoiseTermHasTheBenchsMeanAndVariance)
{
    for (const int n : {1, 2, 50, 100}) {
        SCOPED_TRACE("n " + std::to_string(n));
        std::vector<double> terms;
        for (std::uint64_t d = 0; terms.size() < 1000000; ++d) {
            const StudyNoise noise(2024, d);
            for (std::uint32_t i = 0; i < kSamples && terms.size() < 1000000; ++i) {
                const std::int32_t R = noise.below(i, n);
                ASSERT_GE(R, 0);
                ASSERT_LT(R, std::max(n, 1));
                terms.push_back(noiseTerm(R, n));
            }
        }
        const auto K = double(terms.size());
        long double sum = 0;
        for (const double t : terms)
            sum += t;
        const double mean = double(sum / K);
        long double m2 = 0;
        long double m4 = 0;
        for (const double t : terms) {
            const long double d2 = (t - mean) * (t - mean);
            m2 += d2;
            m4 += d2 * d2;
        }
        const double variance = double(m2 / (K - 1));
        const double fourth = double(m4 / K);
        const testsignal::NoiseStatistics expected = testsignal::noise(n);
        const double expectedVariance = expected.spread * expected.spread;
        const double meanError = expected.spread / std::sqrt(K);
        const double varianceError = std::sqrt((fourth - variance * variance) / K);
        if (n == 1) {
            EXPECT_NEAR(mean, expected.mean, 1e-12);
            EXPECT_NEAR(variance, 0.0, 1e-24);
        } else {
            EXPECT_NEAR(mean, expected.mean, 3 * meanError);
            EXPECT_NEAR(variance, expectedVariance, 3 * varianceError);
        }
    }
}

// Every value 0 .. n-1 turns up about equally often: a count per value
// within 4 binomial standard deviations of K / n (a modulo bias of the kind
// x % n on 8-bit values would give would show here).
TEST(StudyNoise, EveryValueIsEquallyLikely)
{
    for (const int n : {3, 7, 100}) {
        SCOPED_TRACE("n " + std::to_string(n));
        std::vector<int> counts(std::size_t(n), 0);
        constexpr int kDraws = 200;
        for (std::uint64_t d = 0; d < kDraws; ++d) {
            const StudyNoise noise(99, d);
            for (std::uint32_t i = 0; i < kSamples; ++i)
                ++counts[std::size_t(noise.below(i, n))];
        }
        const double total = double(kDraws) * kSamples;
        const double p = 1.0 / n;
        const double spread = std::sqrt(total * p * (1 - p));
        for (int v = 0; v < n; ++v)
            EXPECT_NEAR(counts[std::size_t(v)], total * p, 4 * spread) << "value " << v;
    }
}

std::vector<std::int32_t> drawValues(std::uint64_t seed, std::uint64_t draw, int n)
{
    const StudyNoise noise(seed, draw);
    std::vector<std::int32_t> values;
    for (std::uint32_t i = 0; i < kSamples; ++i)
        values.push_back(noise.below(i, n));
    return values;
}

// A pure function of (seed, draw, sample): the same triple always gives the
// same value, in any order of asking; another seed or draw gives other noise.
TEST(StudyNoise, SameKeysSameNoiseOtherKeysOtherNoise)
{
    const std::vector<std::int32_t> reference = drawValues(7, 3, 100);
    const StudyNoise again(7, 3);
    for (std::uint32_t i = kSamples; i-- > 0;)
        ASSERT_EQ(again.below(i, 100), reference[i]) << "sample " << i;

    struct Keys
    {
        std::uint64_t seed;
        std::uint64_t draw;
    };
    for (const Keys k : {Keys{8, 3}, Keys{7, 4}, Keys{7, 2}, Keys{0, 3}}) {
        SCOPED_TRACE("seed " + std::to_string(k.seed) + " draw " + std::to_string(k.draw));
        const std::vector<std::int32_t> other = drawValues(k.seed, k.draw, 100);
        int same = 0;
        for (std::size_t i = 0; i < other.size(); ++i)
            same += other[i] == reference[i];
        // Independent uniform values on 0..99 agree about 20 times in 2048.
        EXPECT_LT(same, 60);
    }
}

TEST(StudyNoise, RangesWithoutChoiceGiveZero)
{
    const StudyNoise noise(1, 1);
    for (const int n : {0, 1, -5})
        for (std::uint32_t i = 0; i < 64; ++i)
            ASSERT_EQ(noise.below(i, n), 0) << "n " << n << " sample " << i;
}

} // namespace
