// The fast sine and cosine, one at a time and in batches on every vector
// width, against glibc's sinl and cosl, compared bit for bit: exhaustively
// over every argument the analysis cycle and the centred windows hand them,
// and over random arguments of the whole supported range.
#include "exactmath/cpufeatures.h"
#include "exactmath/extended.h"
#include "exactmath/extendedtrig.h"
#include "exactmath/faultflags.h"

#include "tests/support/namedcase.h"

#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using testsupport::PrintTo;

using exactmath::certainCosine;
using exactmath::certainSine;
using exactmath::extendedCosine;
using exactmath::extendedSine;

bool sameBits(long double a, long double b)
{
    return std::memcmp(&a, &b, 10) == 0;
}

// Counts the arguments where either function differs from sinl/cosl, and
// reports the first.
struct Comparison
{
    long compared = 0;
    long differing = 0;
    long certain = 0;
    long double firstDifference = 0;

    void check(long double x)
    {
        ++compared;
        certain += certainSine(x).has_value() + certainCosine(x).has_value();
        if (sameBits(extendedSine(x), sinl(x)) && sameBits(extendedCosine(x), cosl(x)))
            return;
        if (differing++ == 0)
            firstDifference = x;
    }

    double fastShare() const { return static_cast<double>(certain) / (2.0 * compared); }
};

::testing::AssertionResult allIdentical(const Comparison& c)
{
    if (c.differing == 0)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << c.differing << " of " << c.compared << " arguments differ, first "
           << static_cast<double>(c.firstDifference);
}

// Every argument the analysis cycle forms: (0.01 i) m, 0.075 i and 0.5 i.
std::vector<long double> signalArguments()
{
    std::vector<long double> arguments;
    for (int i = 1; i <= exactmath::kTrigVerifiedSamples; ++i) {
        for (int m = 0; m <= exactmath::kTrigVerifiedHarmonics; ++m)
            arguments.push_back((0.01L * i) * m);
        arguments.push_back(0.075L * i);
        arguments.push_back(0.5L * i);
    }
    return arguments;
}

// The arguments (d c) / N exactly as the windows form them, d = p - N/2 for
// every point p = 0..N, both signs included.
std::vector<long double> windowArguments()
{
    const long double multiples[] = {exactmath::kPi, exactmath::kTwoPi, exactmath::kFourPi,
                                     exactmath::kSixPi};
    std::vector<long double> arguments;
    for (std::size_t n = 1; n <= exactmath::kTrigVerifiedWindowSize; n *= 2) {
        const long double size = static_cast<long double>(n);
        const long double halfSize = size / 2;
        for (std::size_t p = 0; p <= n; ++p) {
            const long double d = static_cast<long double>(p) - halfSize;
            for (const long double multiple : multiples)
                arguments.push_back((d * multiple) / size);
        }
    }
    return arguments;
}

Comparison compareOneByOne(const std::vector<long double>& arguments)
{
    Comparison c;
    for (const long double x : arguments)
        c.check(x);
    return c;
}

// More than four in five of these arguments are proven, not left to glibc.
TEST(ExtendedTrig, MatchesGlibcOnEveryAnalysisSignalArgument)
{
    const Comparison c = compareOneByOne(signalArguments());
    EXPECT_TRUE(allIdentical(c));
    EXPECT_GT(c.fastShare(), 0.8);
    RecordProperty("fast_share_percent", static_cast<int>(100 * c.fastShare()));
}

TEST(ExtendedTrig, MatchesGlibcOnEveryWindowArgument)
{
    const Comparison c = compareOneByOne(windowArguments());
    EXPECT_TRUE(allIdentical(c));
    EXPECT_GT(c.fastShare(), 0.8);
    RecordProperty("fast_share_percent", static_cast<int>(100 * c.fastShare()));
}

// Random 64-bit significands over the supported range and a little beyond,
// where every result must equal glibc's, whether fast or not.
std::vector<long double> randomArguments(std::size_t count, long double limit, unsigned seed)
{
    std::mt19937_64 generator(seed);
    std::uniform_real_distribution<double> coarse(-1.0, 1.0);
    std::vector<long double> arguments(count);
    for (long double& x : arguments)
        x = (coarse(generator) + coarse(generator) * 0x1p-50L) * limit;
    return arguments;
}

TEST(ExtendedTrig, MatchesGlibcOnRandomArguments)
{
    const Comparison c = compareOneByOne(randomArguments(1000000, 2200, 11));
    EXPECT_TRUE(allIdentical(c));
    // The fast path covers most arguments, and both exits are taken.
    EXPECT_GT(c.fastShare(), 0.5);
    EXPECT_LT(c.fastShare(), 0.9);
    RecordProperty("fast_share_percent", static_cast<int>(100 * c.fastShare()));
}

// The batch evaluation on one vector width against sinl/cosl, over the same
// argument sets; a width the CPU lacks is skipped.
struct BatchCase
{
    const char* name;
    exactmath::TrigCode code;
    bool (*available)();
};

class ExtendedTrigBatch : public ::testing::TestWithParam<BatchCase>
{
protected:
    void SetUp() override
    {
        if (!GetParam().available())
            GTEST_SKIP() << GetParam().name << " is not available on this CPU";
    }

    // Both functions of every argument, in one batch each; the results land in
    // the arguments' own array for the cosines.
    ::testing::AssertionResult identical(const std::vector<long double>& arguments)
    {
        std::vector<long double> sines(arguments.size());
        std::vector<long double> cosines = arguments;
        exactmath::extendedSines(arguments, sines, GetParam().code);
        m_declined = exactmath::extendedCosines(cosines, cosines, GetParam().code);
        for (std::size_t i = 0; i < arguments.size(); ++i) {
            const long double x = arguments[i];
            if (!sameBits(sines[i], sinl(x)) || !sameBits(cosines[i], cosl(x)))
                return ::testing::AssertionFailure()
                       << "argument " << i << " of " << arguments.size() << ", "
                       << static_cast<double>(x) << ", differs";
        }
        return ::testing::AssertionSuccess();
    }

    std::size_t m_declined = 0;
};

TEST_P(ExtendedTrigBatch, MatchesGlibcOnEveryCycleAndWindowArgument)
{
    const std::vector<long double> signal = signalArguments();
    EXPECT_TRUE(identical(signal));
    EXPECT_LT(m_declined, signal.size() / 5);
    const std::vector<long double> window = windowArguments();
    EXPECT_TRUE(identical(window));
    EXPECT_LT(m_declined, window.size() / 5);
}

TEST_P(ExtendedTrigBatch, MatchesGlibcOnRandomArgumentsOfEveryLength)
{
    const std::vector<long double> arguments = randomArguments(300000, 2200, 13);
    EXPECT_TRUE(identical(arguments));
    // Lengths that end inside a chunk or a vector.
    for (const std::size_t length : {0, 1, 7, 63, 64, 65, 129}) {
        SCOPED_TRACE(length);
        EXPECT_TRUE(identical({arguments.begin(), arguments.begin() + length}));
    }
}

TEST_P(ExtendedTrigBatch, RefusesArraysOfDifferentSizesAndLeavesThemAlone)
{
    const std::vector<long double> arguments{1.0L, 2.0L, 3.0L};
    std::vector<long double> results{7.0L, 8.0L};
    EXPECT_THROW(exactmath::extendedSines(arguments, results, GetParam().code),
                 std::invalid_argument);
    EXPECT_THROW(exactmath::extendedCosines(arguments, results, GetParam().code),
                 std::invalid_argument);
    EXPECT_EQ(results, (std::vector<long double>{7.0L, 8.0L}));
}

bool always()
{
    return true;
}

INSTANTIATE_TEST_SUITE_P(
    Widths, ExtendedTrigBatch,
    ::testing::Values(BatchCase{"Avx512", exactmath::TrigCode::fastest, exactmath::cpuHasAvx512},
                      BatchCase{"Avx2", exactmath::TrigCode::upToAvx2, exactmath::cpuHasAvx2Fma},
                      BatchCase{"Scalar", exactmath::TrigCode::scalar, always}),
    testsupport::CaseName());

// Out of range, too small, or so near a multiple of pi/2 that the rounding of
// the reduced argument cannot be proven, the fast evaluation declines and the
// result is glibc's. Small arguments and reduced arguments in glibc's
// polynomial range are answered.
struct DeclineCase
{
    const char* name;
    long double x;
    bool answered;
};

class ExtendedTrigRange : public ::testing::TestWithParam<DeclineCase>
{
};

TEST_P(ExtendedTrigRange, AnswersOnlyWhereProvenAndAlwaysAsGlibc)
{
    const long double x = GetParam().x;
    const bool answered = GetParam().answered;
    EXPECT_EQ(certainSine(x).has_value() || certainCosine(x).has_value(), answered);
    const long double arguments[] = {x};
    long double batch[2][1];
    exactmath::extendedSines(arguments, batch[0]);
    exactmath::extendedCosines(arguments, batch[1]);
    if (std::isnan(x)) {
        EXPECT_TRUE(std::isnan(extendedSine(x)) && std::isnan(extendedCosine(x)));
        EXPECT_TRUE(std::isnan(batch[0][0]) && std::isnan(batch[1][0]));
        return;
    }
    EXPECT_TRUE(sameBits(extendedSine(x), sinl(x)));
    EXPECT_TRUE(sameBits(extendedCosine(x), cosl(x)));
    EXPECT_TRUE(sameBits(batch[0][0], sinl(x)));
    EXPECT_TRUE(sameBits(batch[1][0], cosl(x)));
}

const long double kInfinity = std::numeric_limits<long double>::infinity();

// 355 is 2^-15 from 113 pi, 355/2 2^-16 from 113 pi/2 and the double nearest
// pi 2^-52 from it: too close to prove the reduced argument's rounding. 3.2
// reduces into glibc's polynomial range, 4.0 to a negative argument.
INSTANTIATE_TEST_SUITE_P(
    Cases, ExtendedTrigRange,
    ::testing::Values(
        DeclineCase{"zero", 0.0L, false}, DeclineCase{"minusZero", -0.0L, false},
        DeclineCase{"tiny", 1e-300L, false}, DeclineCase{"belowTwoToMinus20", 5e-7L, false},
        DeclineCase{"nearPiByDouble", 3.141592653589793116L, false},
        DeclineCase{"beyondRange", 3000.0L, false}, DeclineCase{"farBeyond", -1e30L, false},
        DeclineCase{"infinity", kInfinity, false}, DeclineCase{"minusInfinity", -kInfinity, false},
        DeclineCase{"nan", std::numeric_limits<long double>::quiet_NaN(), false},
        DeclineCase{"polynomialRange", 0.1L, true},
        DeclineCase{"negativePolynomialRange", -0.14L, true},
        DeclineCase{"nearMultipleOfHalfPi", 355.0L, false},
        DeclineCase{"nearOddMultipleOfHalfPi", 355.0L / 2, false},
        DeclineCase{"polynomialRangeAfterReduction", 3.2L, true},
        DeclineCase{"negativeReducedArgument", 4.0L, true}),
    testsupport::CaseName());

TEST(ExtendedTrig, RaisesNoFaultFlag)
{
    std::feclearexcept(FE_ALL_EXCEPT);
    long double sum = 0;
    const std::vector<long double> arguments = randomArguments(200000, 2200, 12);
    std::vector<long double> results(arguments.size());
    for (const exactmath::TrigCode code :
         {exactmath::TrigCode::fastest, exactmath::TrigCode::upToAvx2,
          exactmath::TrigCode::scalar}) {
        exactmath::extendedSines(arguments, results, code);
        exactmath::extendedCosines(arguments, results, code);
    }
    for (const long double x : arguments) {
        if (const auto s = certainSine(x))
            sum += *s;
        if (const auto c = certainCosine(x))
            sum += *c;
        sum += extendedSine(x) + extendedCosine(x);
    }
    sum += extendedSine(1e4000L) + extendedCosine(-1e4000L);
    // (An infinity is left out: sinl itself reports it as invalid.)
    const long double special[] = {1e4000L, std::numeric_limits<long double>::quiet_NaN(),
                                   0x1p-16000L};
    long double specialResults[3];
    exactmath::extendedSines(special, specialResults);
    exactmath::extendedCosines(special, specialResults);
    exactmath::settle(sum);
    EXPECT_EQ(std::fetestexcept(exactmath::kFaultFlags), 0);
}

} // namespace
