// The test signal's model: its samples are the cycle's formula, and the
// components and noise figures it reports are those of that formula.
#include "benchcore/testsignal.h"

#include "tests/support/namedcase.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <numbers>
#include <span>
#include <string>
#include <vector>

namespace {

using testsupport::PrintTo;

// Straight from the formula with glibc's extended sine and cosine.
double referenceSample(int i, int m, std::int32_t R, int n)
{
    const long double terms =
        std::cos(0.5L * i) + (std::sin(0.075L * i) + std::sin((0.01L * i) * m));
    return double((terms + (R - n / 2.0L) * 0.06L) * 10.0L);
}

TEST(TestSignal, SamplesAreTheFormulaBitForBit)
{
    struct Setting
    {
        int m;
        int n;
    };
    for (const Setting s : {Setting{0, 0}, Setting{50, 1}, Setting{7, 100}, Setting{100, 37}}) {
        for (int i = 1; i <= 2048; i += 7) {
            const auto R = std::int32_t((i * 2654435761u) % std::uint32_t(s.n > 0 ? s.n : 1));
            ASSERT_EQ(testsignal::sample(i, s.m, R, s.n), referenceSample(i, s.m, R, s.n))
                << "i " << i << " m " << s.m << " n " << s.n;
        }
    }
}

TEST(TestSignal, SamplesBeyondTheVerifiedArgumentsStillFollowTheFormula)
{
    EXPECT_EQ(testsignal::sample(4096, 100, 3, 10), referenceSample(4096, 100, 3, 10));
    EXPECT_EQ(testsignal::sample(5, 250, 0, 0), referenceSample(5, 250, 0, 0));
}

// A deterministic noise source that records its ranges and counts its draws.
struct RecordingDraws
{
    static inline std::uint32_t state = 0;
    static inline std::vector<std::int32_t> ranges;

    static std::int32_t draw(std::int32_t range)
    {
        ranges.push_back(range);
        state = state * 1664525u + 1013904223u;
        return range > 0 ? std::int32_t(state % std::uint32_t(range)) : 0;
    }
};

struct FillCase
{
    const char* name;
    int m;
    int n;
    int size;
};

class TestSignalFill : public ::testing::TestWithParam<FillCase>
{
};

// The whole-array synthesis equals the sample-by-sample formula bit for bit,
// takes exactly one draw per sample in order, and does so inside and beyond
// the verified arguments and across its internal chunks.
TEST_P(TestSignalFill, EqualsTheSampleBySampleFormulaWithTheSameDraws)
{
    const FillCase c = GetParam();
    RecordingDraws::state = 12345;
    RecordingDraws::ranges.clear();
    std::vector<double> filled(std::size_t(c.size), -1.0);
    testsignal::fillSamples(1, c.m, c.n, RecordingDraws::draw, filled);
    EXPECT_EQ(RecordingDraws::ranges, std::vector<std::int32_t>(std::size_t(c.size), c.n));

    RecordingDraws::state = 12345;
    for (int i = 1; i <= c.size; ++i) {
        const double expected = testsignal::sample(i, c.m, RecordingDraws::draw(c.n), c.n);
        ASSERT_EQ(std::memcmp(&filled[std::size_t(i - 1)], &expected, sizeof(double)), 0)
            << "sample " << i << ": " << filled[std::size_t(i - 1)] << " against " << expected;
    }
}

// The noise-free part worked out once, plus each draw's noise, is the sample
// bit for bit: what lets the accuracy study share the waves across draws.
TEST_P(TestSignalFill, SharedWavesPlusNoiseEqualTheSample)
{
    const FillCase c = GetParam();
    std::vector<long double> waves(std::size_t(c.size), -1.0L);
    testsignal::fillWaves(1, c.m, waves);
    RecordingDraws::state = 777;
    for (int i = 1; i <= c.size; ++i) {
        const std::int32_t R = RecordingDraws::draw(c.n);
        const double shared = testsignal::withNoise(waves[std::size_t(i - 1)], R, c.n);
        const double expected = testsignal::sample(i, c.m, R, c.n);
        ASSERT_EQ(std::memcmp(&shared, &expected, sizeof(double)), 0)
            << "sample " << i << " R " << R << ": " << shared << " against " << expected;
    }
}

INSTANTIATE_TEST_SUITE_P(Settings, TestSignalFill,
                         ::testing::Values(FillCase{"cycleDefault", 50, 100, 2048},
                                           FillCase{"noNoiseNoHarmonic", 0, 0, 2048},
                                           FillCase{"topHarmonic", 100, 1, 2048},
                                           FillCase{"beyondVerifiedSamples", 37, 10, 5000},
                                           FillCase{"harmonicBeyondVerified", 150, 10, 300},
                                           FillCase{"negativeHarmonic", -3, 10, 300},
                                           FillCase{"partialChunk", 7, 100, 257},
                                           FillCase{"single", 7, 100, 1},
                                           FillCase{"empty", 7, 100, 0}),
                         testsupport::CaseName());

TEST(TestSignal, ComponentsAreTheSinusoidsOfTheFormula)
{
    const auto c = testsignal::components(50);
    // A sample built from the components alone matches the noiseless formula.
    for (int i = 1; i <= 2048; i += 101) {
        double sum = 0;
        for (const auto& k : c)
            sum +=
                k.amplitude * (k.waveform == testsignal::Waveform::Cosine ? std::cos(k.step * i)
                                                                          : std::sin(k.step * i));
        EXPECT_NEAR(sum, testsignal::sample(i, 50, 0, 0), 1e-9) << "i " << i;
    }
    EXPECT_NEAR(c[0].frequency(), 79.57747154594767, 1e-12);
    EXPECT_NEAR(c[1].frequency(), 11.936620731892151, 1e-12);
    EXPECT_NEAR(c[2].frequency(), 79.57747154594767, 1e-12);
    EXPECT_NEAR(c[0].line(2048), 162.97466172610083, 1e-10);
    EXPECT_NEAR(c[1].line(2048), 24.446199258915126, 1e-10);
    EXPECT_TRUE(c[2].present());
    EXPECT_FALSE(testsignal::components(0)[2].present());
    EXPECT_NEAR(testsignal::components(100)[2].line(2048), 2048 / (2 * std::numbers::pi), 1e-10);
}

TEST(TestSignal, NoiseStatisticsAreThoseOfTheDraws)
{
    for (int n : {0, 1, 2, 3, 10, 99, 100}) {
        // Every draw 0 .. n-1 is equally likely: the exact mean and spread.
        std::vector<double> terms;
        for (int R = 0; R < std::max(n, 1); ++R)
            terms.push_back(testsignal::sample(1, 0, R, n) - testsignal::sample(1, 0, 0, 0));
        double mean = 0;
        for (double t : terms)
            mean += t;
        mean /= double(terms.size());
        double variance = 0;
        for (double t : terms)
            variance += (t - mean) * (t - mean);
        variance /= double(terms.size());
        const auto stats = testsignal::noise(n);
        EXPECT_NEAR(stats.mean, mean, 1e-12) << "n " << n;
        EXPECT_NEAR(stats.spread, std::sqrt(variance), 1e-12) << "n " << n;
    }
}

} // namespace
