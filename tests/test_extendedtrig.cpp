// The fast sine and cosine against glibc's sinl and cosl, compared bit for
// bit: exhaustively over every argument the analysis cycle and the centred
// windows hand them, and over random arguments of the whole supported range.
#include "extended.h"
#include "extendedtrig.h"
#include "faultflags.h"

#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

namespace {

using fourier::certainCosine;
using fourier::certainSine;
using fourier::extendedCosine;
using fourier::extendedSine;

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

TEST(ExtendedTrig, MatchesGlibcOnEveryAnalysisSignalArgument)
{
    Comparison c;
    for (int i = 1; i <= fourier::kTrigVerifiedSamples; ++i) {
        for (int m = 0; m <= fourier::kTrigVerifiedHarmonics; ++m)
            c.check((0.01L * i) * m);
        c.check(0.075L * i);
        c.check(0.5L * i);
    }
    EXPECT_TRUE(allIdentical(c));
    EXPECT_GT(c.fastShare(), 0.5);
    RecordProperty("fast_share_percent", static_cast<int>(100 * c.fastShare()));
}

// The arguments (d c) / N exactly as the windows form them, d = p - N/2 for
// every point p = 0..N, both signs included.
TEST(ExtendedTrig, MatchesGlibcOnEveryWindowArgument)
{
    const long double multiples[] = {fourier::kPi, fourier::kTwoPi, fourier::kFourPi,
                                     fourier::kSixPi};
    Comparison c;
    for (std::size_t n = 1; n <= fourier::kTrigVerifiedWindowSize; n *= 2) {
        const long double size = static_cast<long double>(n);
        const long double halfSize = size / 2;
        for (std::size_t p = 0; p <= n; ++p) {
            const long double d = static_cast<long double>(p) - halfSize;
            for (const long double multiple : multiples)
                c.check((d * multiple) / size);
        }
    }
    EXPECT_TRUE(allIdentical(c));
    EXPECT_GT(c.fastShare(), 0.5);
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
    Comparison c;
    for (const long double x : randomArguments(1000000, 2200, 11))
        c.check(x);
    EXPECT_TRUE(allIdentical(c));
    // The fast path covers most arguments, and both exits are taken.
    EXPECT_GT(c.fastShare(), 0.5);
    EXPECT_LT(c.fastShare(), 0.9);
    RecordProperty("fast_share_percent", static_cast<int>(100 * c.fastShare()));
}

// Where glibc's own evaluation is not accurate enough to be predicted, or
// the argument is out of range, the fast evaluation declines and the result
// is glibc's.
TEST(ExtendedTrig, DeclinesWhereGlibcCannotBePredicted)
{
    const long double inf = std::numeric_limits<long double>::infinity();
    const long double nan = std::numeric_limits<long double>::quiet_NaN();
    // Small arguments, near multiples of pi/2 (355/2 is close to 113 pi/2),
    // beyond the range, and non-finite ones.
    const long double cases[] = {0.0L,       -0.0L,   0.1L,   -0.14L, 1e-300L, 355.0L,
                                 355.0L / 2, 3000.0L, -1e30L, inf,    -inf,    nan};
    for (const long double x : cases) {
        SCOPED_TRACE(static_cast<double>(x));
        EXPECT_FALSE(certainSine(x).has_value());
        EXPECT_FALSE(certainCosine(x).has_value());
        if (std::isnan(x)) {
            EXPECT_TRUE(std::isnan(extendedSine(x)) && std::isnan(extendedCosine(x)));
            continue;
        }
        EXPECT_TRUE(sameBits(extendedSine(x), sinl(x)));
        EXPECT_TRUE(sameBits(extendedCosine(x), cosl(x)));
    }
    // Away from those regions the fast evaluation answers.
    EXPECT_TRUE(certainSine(1.0L).has_value() || certainSine(1.0L + 0x1p-60L).has_value());
}

TEST(ExtendedTrig, RaisesNoFaultFlag)
{
    std::feclearexcept(FE_ALL_EXCEPT);
    long double sum = 0;
    for (const long double x : randomArguments(200000, 2200, 12)) {
        if (const auto s = certainSine(x))
            sum += *s;
        if (const auto c = certainCosine(x))
            sum += *c;
        sum += extendedSine(x) + extendedCosine(x);
    }
    sum += extendedSine(1e4000L) + extendedCosine(-1e4000L);
    fourier::settle(sum);
    EXPECT_EQ(std::fetestexcept(fourier::kFaultFlags), 0);
}

} // namespace
