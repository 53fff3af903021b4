// Signal sources: the bench source is today's test signal bit for bit on
// either generator; tone lists, noise models and the quantiser are what their
// text forms say, checked against formulas written out here.
#include "sources/signalsource.h"

#include "benchcore/randomstate.h"
#include "benchcore/testsignal.h"
#include "sources/studynoise.h"
#include "tests/support/namedcase.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using signalsource::BenchGenerator;
using signalsource::BenchSource;
using signalsource::DefaultPhase;
using signalsource::DrawKey;
using signalsource::NoiseKind;
using signalsource::NoiseModel;
using signalsource::parseNoiseModel;
using signalsource::parseQuantiser;
using signalsource::parseSize;
using signalsource::parseToneList;
using signalsource::Quantiser;
using signalsource::SignalSource;
using signalsource::Tone;
using signalsource::ToneList;
using signalsource::ToneSource;
using signalsource::TrueTone;
using testsupport::PrintTo;

// Sizes the buffer from the source itself and drops the count that synthesise returns; the
// quantiser test needs that count, so it calls synthesise directly. Tests that leave the key out
// get a value-initialised one.
std::vector<double> synthesised(const SignalSource& source, DrawKey key = {})
{
    std::vector<double> samples(std::size_t(source.size()));
    source.synthesise(key, samples);
    return samples;
}

TEST(BenchSource, SeededDrawIsTheStudysDrawOfTheTestSignal)
{
    struct Setting
    {
        int noise;
        int harmonic;
        int N;
        DrawKey key;
    };
    // The first and last settings take noise and harmonic to 0 and 100, the ends of their range;
    // the noise term drops out of the first, which leaves the bare signal.
    for (const Setting s : {Setting{0, 0, 64, {1, 0}}, Setting{37, 12, 2048, {3, 5}},
                            Setting{100, 100, 8192, {99, 123456}}}) {
        const BenchSource source(s.noise, s.harmonic, s.N, BenchGenerator::seeded);
        const std::vector<double> samples = synthesised(source, s.key);
        // The expected noise is rebuilt from the same seed and draw, and each value is asked for
        // by sample index, so it does not depend on how many values were read before it.
        const StudyNoise noise(s.key.seed, s.key.draw);
        // The test signal counts samples from 1, while the noise index and the vector count from
        // 0, hence i - 1 in both places.
        for (int i = 1; i <= s.N; ++i) {
            const std::int32_t R = noise.below(std::uint32_t(i - 1), s.noise);
            // Exact equality is intended: the claim is bit for bit, so a reordering of the
            // arithmetic that changes only the last digit fails here. ASSERT stops at the first
            // wrong sample instead of reporting thousands.
            ASSERT_EQ(samples[std::size_t(i - 1)], testsignal::sample(i, s.harmonic, R, s.noise))
                << "sample " << i << " of N " << s.N;
        }
    }
}

TEST(BenchSource, CycleDrawReadsAndAdvancesTheBenchGenerator)
{
    // RandomState is shared global state that the cycle generator continues from, so it must be
    // set before synthesis or the outcome would depend on which tests ran earlier.
    RandomState = RandomStartValue;
    const BenchSource source(20, 37, 4096, BenchGenerator::cycle);
    const std::vector<double> samples = synthesised(source);
    // The generator's recurrence written out again.
    std::uint32_t state = RandomStartValue;
    for (int i = 1; i <= 4096; ++i) {
        // Unsigned 32-bit arithmetic wraps, which supplies the recurrence's modulo 2^32.
        state = state * 134775813u + 1u;
        // The high word of the 64-bit product scales the state to 0..19: a state of 2^31 gives
        // 2^31 * 20 / 2^32 = 10. Without widening first, the product would wrap and the high word
        // would be lost.
        const auto R = std::int32_t((std::uint64_t(state) * 20u) >> 32);
        ASSERT_EQ(samples[std::size_t(i - 1)], testsignal::sample(i, 37, R, 20)) << i;
    }
    // Equal end states show that synthesis took exactly one generator step per sample and left the
    // result in the global for the next draw.
    EXPECT_EQ(RandomState, state);
    const std::vector<TrueTone> tones = source.tones();
    ASSERT_EQ(tones.size(), 3u);
    EXPECT_DOUBLE_EQ(tones[2].line, 0.37 / (2 * std::numbers::pi) * 4096);
    EXPECT_EQ(tones[2].amplitude, 10.0);
}

TEST(BenchSource, RefusesWhatTheBenchCannotSynthesise)
{
    // Each construction breaks one rule: noise above 100, a size that is no power of two, and a
    // power of two below the smallest size, 64.
    EXPECT_THROW(BenchSource(101, 0, 2048, BenchGenerator::seeded), std::invalid_argument);
    EXPECT_THROW(BenchSource(0, 0, 3000, BenchGenerator::seeded), std::invalid_argument);
    EXPECT_THROW(BenchSource(0, 0, 32, BenchGenerator::seeded), std::invalid_argument);
}

struct ToneListCase
{
    const char* name;
    const char* text;
    DefaultPhase defaultPhase;
    std::vector<Tone> tones;
    double dc;
};

class ToneListText : public testing::TestWithParam<ToneListCase>
{
};

TEST_P(ToneListText, ReadsAsWritten)
{
    const ToneListCase& c = GetParam();
    const ToneList list = parseToneList(c.text, c.defaultPhase);
    EXPECT_EQ(list.dcOffset, c.dc);
    // Must be an ASSERT, because the loop below indexes both vectors by the expected length.
    ASSERT_EQ(list.tones.size(), c.tones.size());
    for (std::size_t t = 0; t < c.tones.size(); ++t) {
        const Tone& got = list.tones[t];
        const Tone& want = c.tones[t];
        EXPECT_EQ(got.position, want.position) << t;
        EXPECT_EQ(got.inHertz, want.inHertz) << t;
        EXPECT_EQ(got.amplitude, want.amplitude) << t;
        EXPECT_EQ(got.phaseDegrees, want.phaseDegrees) << t;
        EXPECT_EQ(got.harmonicsDbc, want.harmonicsDbc) << t;
    }
}

// The fields of an item are position, amplitude, phase in degrees and harmonics separated by
// slashes. A phase left out becomes 0.0 or an empty optional according to the default, and the
// written word "random" gives the empty optional even when the default is zero. Blanks around
// items are skipped, and dc goes to the offset without adding a tone.
INSTANTIATE_TEST_SUITE_P(Table, ToneListText,
                         testing::Values(ToneListCase{"LinesPhasesAndRandom",
                                                      "100.3:1,107.5:0.001:random",
                                                      DefaultPhase::zero,
                                                      {{100.3, false, 1, 0.0, {}},
                                                       {107.5, false, 0.001, std::nullopt, {}}},
                                                      0},
                                         ToneListCase{"StudyDefaultIsRandom",
                                                      "12:2",
                                                      DefaultPhase::random,
                                                      {{12, false, 2, std::nullopt, {}}},
                                                      0},
                                         ToneListCase{"HertzHarmonicsAndDc",
                                                      " 1000Hz:0.5:90:-60/-70 , dc:-0.25",
                                                      DefaultPhase::zero,
                                                      {{1000, true, 0.5, 90.0, {-60, -70}}},
                                                      -0.25}),
                         testsupport::CaseName());

TEST(ToneListText, RefusesBadItemsNamingThem)
{
    // Besides malformed numbers, the list holds well-formed text that breaks a rule: a position
    // must be above zero, an amplitude must not be negative, dc may appear once only, and dc alone
    // is refused because a list needs a tone. An amplitude of 0 is allowed, and later tests rely
    // on it.
    for (const char* text : {"", "100", "100:x", "0:1", "-3:1", "5:-1", "5:1:north", "5:1:0:-6/a",
                             "5:1:0:-60:7", "nan:1", "5:inf", "dc:1", "5:1,dc:1,dc:2", "xhz:1"}) {
        // Written out instead of EXPECT_THROW because the message is examined too; it has to keep
        // the words "is not".
        try {
            parseToneList(text, DefaultPhase::zero);
            ADD_FAILURE() << "accepted \"" << text << "\"";
        } catch (const std::invalid_argument& e) {
            EXPECT_NE(std::string(e.what()).find("is not"), std::string::npos) << e.what();
        }
    }
}

TEST(NoiseModelText, ReadsEachModelAndRefusesTheRest)
{
    EXPECT_EQ(parseNoiseModel("none").kind, NoiseKind::none);
    const NoiseModel uniform = parseNoiseModel("uniform:40");
    EXPECT_EQ(uniform.kind, NoiseKind::uniform);
    EXPECT_EQ(uniform.range, 40);
    // The capital letter checks that case is ignored. 0.125 is exact in binary, so the sigma can
    // be compared for equality.
    const NoiseModel gaussian = parseNoiseModel("Gaussian:0.125");
    EXPECT_EQ(gaussian.kind, NoiseKind::gaussian);
    EXPECT_EQ(gaussian.sigma, 0.125);
    for (const char* text :
         {"", "uniform", "uniform:101", "uniform:2.5", "gaussian:-1", "gaussian:nan", "pink:1"})
        EXPECT_THROW(parseNoiseModel(text), std::invalid_argument) << text;
}

TEST(QuantiserAndSizeText, ReadTheirRangesOnly)
{
    EXPECT_EQ(parseQuantiser("16").bits, 16);
    EXPECT_EQ(parseQuantiser("16").fullScale, 1.0);
    // 8388608 is 2^23, so with 24 bits the quantising step is exactly 1.
    EXPECT_EQ(parseQuantiser("24:8388608").fullScale, 8388608.0);
    // Bits run from 1 to 24, and a full scale must be above zero.
    for (const char* text : {"0", "25", "8:0", "8:-1", "8:1:2", "x"})
        EXPECT_THROW(parseQuantiser(text), std::invalid_argument) << text;
    EXPECT_EQ(parseSize("64"), 64);
    EXPECT_EQ(parseSize("65536"), 65536);
    // Sizes are powers of two from 64 to 65536; 32 and 131072 lie just outside, and "2048.0" fails
    // because only whole-number text is read.
    for (const char* text : {"32", "131072", "1000", "", "2048.0"})
        EXPECT_THROW(parseSize(text), std::invalid_argument) << text;
}

ToneSource toneSource(const char* list, NoiseModel noise = {},
                      std::optional<Quantiser> quantiser = std::nullopt, int N = 1024,
                      double rate = 1000)
{
    return ToneSource(parseToneList(list, DefaultPhase::zero), noise, quantiser, N, rate, list);
}

TEST(ToneSource, SamplesAreTheTonesFormula)
{
    const ToneSource source =
        toneSource("100.25:1.5:30:-40,250hz:0.5:-45,dc:0.125", {}, {}, 2048, 8000);
    const std::vector<double> samples = synthesised(source);
    const long double pi = std::numbers::pi_v<long double>;
    // The harmonic at -40 dBc has amplitude 1.5 * 10^(-40/20) = 0.015 and runs at twice the whole
    // angle, so the fundamental's phase is doubled as well.
    for (int k = 0; k < 2048; k += 3) {
        const long double first = 2 * pi * 100.25L * k / 2048 + pi / 6;
        const long double second = 2 * pi * (250.0L / 8000 * 2048) * k / 2048 - pi / 4;
        const long double expected = 0.125L + 1.5L * std::cos(first) +
                                     0.015L * std::cos(2 * first) + 0.5L * std::cos(second);
        ASSERT_NEAR(samples[std::size_t(k)], double(expected), 1e-13) << k;
    }
    EXPECT_DOUBLE_EQ(source.line(1), 64.0);
}

// The block synthesis against the cosine of every sample's own angle (the
// cycles reduced to one period first), within the error its header states
// plus the rounding to double.
struct SynthesisBound
{
    int size;
    double line;
    double bound;
};

TEST(ToneSource, SynthesisIsWithinItsStatedErrorOfEachSamplesOwnCosine)
{
    const long double twoPi = 2 * std::numbers::pi_v<long double>;
    // 1023.4 and 32767.4 sit just below half their block size, the highest a tone may go, and 37 /
    // 3 has no finite decimal form.
    for (const SynthesisBound c :
         {SynthesisBound{256, 100.3, 1.7e-16}, SynthesisBound{2048, 1023.4, 1.1e-15},
          SynthesisBound{2048, 37.0 / 3, 1.1e-15}, SynthesisBound{65536, 32767.4, 3.6e-14}}) {
        SCOPED_TRACE(c.size);
        const std::string list = std::to_string(c.line) + ":1:73";
        const ToneSource source(parseToneList(list, DefaultPhase::zero), {}, {}, c.size, 1000,
                                list);
        const std::vector<double> samples = synthesised(source);
        const auto N = static_cast<long double>(c.size);
        // Read back from the source because to_string keeps six decimals: 37 / 3 becomes
        // 12.333333, and using c.line would put the angle about 2e-6 radians out by the end of the
        // block, far over the bound.
        const long double line = source.line(0);
        const long double phase = 73 * twoPi / 360;
        double worst = 0;
        for (int k = 0; k < c.size; ++k) {
            // The product reaches about 2.1e9, nearly 32767 turns. Reducing it before multiplying
            // by 2pi keeps the angle within one turn, so the reference's own rounding stays small.
            const long double cycles = std::fmod(line * k, N);
            const double expected = double(std::cos(twoPi * cycles / N + phase));
            worst = std::max(worst, std::abs(samples[std::size_t(k)] - expected));
        }
        // The added 2.3e-16 is just over the spacing of doubles at 1.
        EXPECT_LE(worst, c.bound + 2.3e-16);
    }
}

TEST(ToneSource, RandomPhaseIsFreshPerDrawAndFixedPerKey)
{
    const ToneSource source(parseToneList("16:1", DefaultPhase::random), {}, {}, 256, 1000, "");
    const std::vector<double> a = synthesised(source, {7, 1});
    EXPECT_EQ(a, synthesised(source, {7, 1}));
    EXPECT_NE(a, synthesised(source, {7, 2}));
    EXPECT_NE(a, synthesised(source, {8, 1}));
    // The phase read back from sample 0 = cos(phase) spreads over the circle.
    int positive = 0;
    // About half of 400 phases should give a positive cosine, with a standard deviation of
    // sqrt(400 / 4) = 10, so the tolerance of 40 is four deviations. The keys are fixed, so the
    // count is the same on every run.
    for (std::uint64_t d = 0; d < 400; ++d)
        positive += synthesised(source, {1, d})[0] > 0;
    EXPECT_NEAR(positive, 200, 40);
}

TEST(ToneSource, UniformNoiseIsTheBenchsTermFromTheStudysGenerator)
{
    // A list needs a tone, so one of amplitude 0 is given and the samples are the noise alone.
    const ToneSource source = toneSource("1:0", parseNoiseModel("uniform:37"));
    const std::vector<double> samples = synthesised(source, {5, 9});
    const StudyNoise noise(5, 9);
    // The draw is centred by half its range and scaled by 0.6: a draw of 0 gives -18.5 * 0.6 =
    // -11.1. The arithmetic stays in long double until the final conversion, which the exact
    // comparison depends on.
    for (std::size_t k = 0; k < samples.size(); ++k)
        ASSERT_EQ(samples[k], double((noise.below(std::uint32_t(k), 37) - 18.5L) * 0.6L)) << k;
}

TEST(ToneSource, GaussianNoiseHasItsMeanAndVariance)
{
    // Must agree with the number in the model text on the next line.
    const double sigma = 0.3;
    const ToneSource source = toneSource("1:0", parseNoiseModel("gaussian:0.3"), {}, 65536);
    const std::vector<double> samples = synthesised(source, {11, 0});
    double sum = 0;
    double squares = 0;
    double fourth = 0;
    for (double x : samples) {
        sum += x;
        squares += x * x;
        fourth += x * x * x * x;
    }
    const double n = double(samples.size());
    // Within four standard errors: sigma / sqrt(n) for the mean,
    // sigma^2 sqrt(2 / n) for the variance; the kurtosis of a normal is 3.
    EXPECT_NEAR(sum / n, 0.0, 4 * sigma / std::sqrt(n));
    EXPECT_NEAR(squares / n, sigma * sigma, 4 * sigma * sigma * std::sqrt(2 / n));
    // This tests the shape, which mean and variance cannot: uniform noise would give 1.8. For
    // 65536 samples the standard error is about sqrt(24 / n) = 0.019, so 0.1 leaves some five of
    // them.
    EXPECT_NEAR(fourth / n / std::pow(squares / n, 2), 3.0, 0.1);
}

struct QuantiserCase
{
    const char* name;
    const char* quantiser;
    double input;
    double output;
    // Whether the input is expected to count as clipped, which is not the same as being changed by
    // rounding.
    bool clips;
};

class Quantising : public testing::TestWithParam<QuantiserCase>
{
};

TEST_P(Quantising, RoundsToTheMidTreadCodeAndClipsAtFullScale)
{
    const QuantiserCase& c = GetParam();
    // A silent tone, so every sample is the DC offset.
    const std::string list = "1:0,dc:" + std::to_string(c.input);
    const ToneSource source(parseToneList(list, DefaultPhase::zero), {},
                            parseQuantiser(c.quantiser), 64, 1000, list);
    std::vector<double> samples(64);
    const std::size_t clipped = source.synthesise({}, samples);
    EXPECT_EQ(samples[0], c.output);
    EXPECT_EQ(samples[63], c.output);
    // All 64 samples are equal, so either every one clips or none does.
    EXPECT_EQ(clipped, c.clips ? 64u : 0u);
    EXPECT_EQ(source.fullScale(), parseQuantiser(c.quantiser).fullScale);
}

// The step is full scale / 2^(bits - 1), so 3 bits give steps of 0.25 and codes from -1 to 0.75.
// Clipping is judged after rounding: 0.8 is 3.2 steps and rounds to the top code 3 unclipped,
// while 0.875 is 3.5 steps, rounds to 4 and is clipped back to 3. One bit leaves only the codes -1
// and 0.
INSTANTIATE_TEST_SUITE_P(
    Table, Quantising,
    testing::Values(QuantiserCase{"Nearest", "3", 0.8, 0.75, false},
                    QuantiserCase{"HalfAwayFromZero", "3", -0.125, -0.25, false},
                    QuantiserCase{"ZeroIsACode", "3", 0.1, 0.0, false},
                    QuantiserCase{"ClipsAboveTheTopCode", "3", 0.875, 0.75, true},
                    QuantiserCase{"LowestCodeIsMinusFullScale", "3", -1.0, -1.0, false},
                    QuantiserCase{"ClipsBelowFullScale", "3", -1.2, -1.0, true},
                    QuantiserCase{"OneBit", "1", 0.3, 0.0, false},
                    QuantiserCase{"WideFullScale", "24:8388608", 1000.4, 1000.0, false}),
    testsupport::CaseName());

TEST(ToneSource, RefusesTonesOutsideTheSpectrumAndBadSizes)
{
    EXPECT_THROW(toneSource("512:1"), std::invalid_argument);
    EXPECT_THROW(toneSource("600hz:1"), std::invalid_argument);
    EXPECT_THROW(toneSource("5:1", {}, {}, 1000), std::invalid_argument);
    EXPECT_THROW(toneSource("5:1", {}, {}, 1024, 0), std::invalid_argument);
    EXPECT_NO_THROW(toneSource("511.5:1"));
}

} // namespace
