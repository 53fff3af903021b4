// The component: sizes and messages, per-point access and the spectral
// read-outs, checked against their definitions.
#include "fourier/fastfourier.h"
#include "tests/fourier/test_fastfourier_util.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfenv>
#include <cmath>
#include <functional>
#include <limits>
#include <numbers>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace {

using fftest::setPoint;

// The double nearest to pi/2. Some tests compare phases with it by EXPECT_EQ, which allows no
// rounding slack.
constexpr double kHalfPi = 1.5707963267948966;
// Both messages carry the name the fixture gives its component, so a test that renames it has to
// spell out its own text.
const std::string kSizeMessage = "Component \"FFT1\": data length must be power of 2";
const std::string kMemoryMessage = "Component \"FFT1\": not enough memory on heap";

// googletest builds a new fixture object for each test, so each starts from a freshly constructed
// component and no size, point or weight carries over.
class FastFourierTest : public ::testing::Test
{
protected:
    FastFourierTest() { fft.setObjectName("FFT1"); }

    // Size 8 with distinct samples and weights, so any change shows.
    void fillDistinctState()
    {
        // The size comes first because setting it resets points to 0 and weights to 1, which would
        // wipe anything stored earlier.
        fft.SetSpectrumSize(8);
        for (int p = 0; p < 8; ++p) {
            // Point 3 becomes (3.25, -3.5) with weight 0.375. The values are exact in binary, no
            // part is 0 and no weight is 1, so a reset would alter every entry.
            setPoint(fft, p, p + 0.25, -p - 0.5);
            fft.UserWindow()[p] = 0.125 * p;
        }
    }

    // Returns a copy, so a snapshot taken before a call stays valid for comparison even if the
    // call replaces the component's array.
    std::vector<double> weights() { return {fft.UserWindow().begin(), fft.UserWindow().end()}; }

    TFastFourier fft;
};

// Turns the outcome of an action into text, so one EXPECT_EQ checks both that the component's
// error was raised and what it says. Other exception types pass through and fail the test.
std::string messageOf(const std::function<void()>& action)
{
    try {
        action();
    } catch (const EVornFourierError& error) {
        return error.what();
    }
    // Differs from every expected message, so an action that raises nothing shows up as a readable
    // mismatch.
    return "no EVornFourierError";
}

TEST_F(FastFourierTest, NewComponentHas256ZeroPointsUnitWeightsAndRectangle)
{
    EXPECT_EQ(fft.SpectrumSize(), 256);
    // Two doubles per point, real part then imaginary part. The size is asserted before the loop
    // because an empty array would satisfy the loop without checking anything.
    ASSERT_EQ(fft.PointData().size(), 512u);
    for (double value : fft.PointData())
        EXPECT_EQ(value, 0.0);
    ASSERT_EQ(fft.UserWindow().size(), 256u);
    for (double weight : fft.UserWindow())
        EXPECT_EQ(weight, 1.0);
    EXPECT_EQ(fft.WeightingWindow(), TFastFourierWgtWin::fwRectangle);
}

TEST_F(FastFourierTest, NewComponentReadsZeroAndMinusHalfPiPhase)
{
    // Lines run from 0 to half the size, here 256 / 2 = 128, both ends included.
    for (int k = 0; k <= 128; ++k) {
        EXPECT_EQ(fft.MagnitudeAt(k), 0.0) << k;
        EXPECT_EQ(fft.PowerAt(k), 0.0) << k;
        EXPECT_EQ(fft.CosineTermAt(k), 0.0) << k;
        EXPECT_EQ(fft.SineTermAt(k), 0.0) << k;
        EXPECT_EQ(fft.PhaseAt(k), k == 0 ? 0.0 : -kHalfPi) << k;
    }
}

TEST_F(FastFourierTest, OwnerIsTheParent)
{
    QObject owner;
    // No delete is needed: a QObject destroys its children, so the component goes when owner
    // leaves the scope.
    auto* child = new TFastFourier(&owner);
    EXPECT_EQ(child->parent(), &owner);
}

class RejectedSize : public FastFourierTest, public ::testing::WithParamInterface<int>
{
};

// The state is copied before the call and compared after it: a refused size must leave the size,
// points and weights as they were, not half replaced.
TEST_P(RejectedSize, RaisesSizeMessageAndChangesNothing)
{
    fillDistinctState();
    const std::vector<double> points = fftest::contents(fft);
    const std::vector<double> userWeights = weights();
    EXPECT_EQ(messageOf([&] { fft.SetSpectrumSize(GetParam()); }), kSizeMessage);
    EXPECT_EQ(fft.SpectrumSize(), 8);
    EXPECT_EQ(fftest::contents(fft), points);
    EXPECT_EQ(weights(), userWeights);
}

// Some of these pass careless tests. 0 and the smallest int both satisfy n & (n - 1) == 0 on the
// bit pattern, so the sign and zero need their own check. (1 << 24) + 8 has a base-2 logarithm
// only about 7e-7 above 24, which single precision rounds to 24.
INSTANTIATE_TEST_SUITE_P(NotPowersOfTwo, RejectedSize,
                         ::testing::Values(0, 3, 6, (1 << 24) + 8, -1, -2,
                                           std::numeric_limits<int>::min(),
                                           std::numeric_limits<int>::max()));

TEST_F(FastFourierTest, SizeWhoseBufferLengthOverflowsRaisesMemoryMessageAndChangesNothing)
{
    fillDistinctState();
    const std::vector<double> points = fftest::contents(fft);
    const std::vector<double> userWeights = weights();
    // 1 << 30 is a power of two, so it passes the size rule. Its buffer needs 2 * 2^30 = 2^31
    // doubles, one more than the largest 32-bit int, and the answer is the memory message instead
    // of the size message.
    EXPECT_EQ(messageOf([&] { fft.SetSpectrumSize(1 << 30); }), kMemoryMessage);
    EXPECT_EQ(fft.SpectrumSize(), 8);
    EXPECT_EQ(fftest::contents(fft), points);
    EXPECT_EQ(weights(), userWeights);
}

TEST_F(FastFourierTest, MessageQuotesTheCurrentName)
{
    // The name changes after construction, so a message text prepared in advance with the old name
    // would fail here.
    fft.setObjectName("Engine 2");
    EXPECT_EQ(messageOf([&] { fft.SetSpectrumSize(5); }),
              "Component \"Engine 2\": data length must be power of 2");
}

class AcceptedSize : public FastFourierTest, public ::testing::WithParamInterface<int>
{
};

// Starts from a filled component of size 8, and 8 is also among the parameters: setting the size
// it already has still resets points and weights.
TEST_P(AcceptedSize, ResizesToZeroPointsAndUnitWeights)
{
    fillDistinctState();
    const int size = GetParam();
    fft.SetSpectrumSize(size);
    EXPECT_EQ(fft.SpectrumSize(), size);
    EXPECT_EQ(fftest::contents(fft), std::vector<double>(2 * size, 0.0));
    EXPECT_EQ(weights(), std::vector<double>(size, 1.0));
}

INSTANTIATE_TEST_SUITE_P(PowersOfTwo, AcceptedSize, ::testing::Values(1, 2, 8, 2048));

// Values past the named windows are stored unchanged, not clamped or refused. What a transform
// does with them is a separate matter: ordinals above 8 apply no weighting.
TEST_F(FastFourierTest, WindowStoresEveryByteValue)
{
    for (int value : {0, 8, 9, 200, 255}) {
        fft.SetWeightingWindow(static_cast<TFastFourierWgtWin>(value));
        EXPECT_EQ(static_cast<int>(fft.WeightingWindow()), value);
    }
}

TEST_F(FastFourierTest, SampleWritesReachPointsOneToNAndNothingElse)
{
    fft.SetSpectrumSize(4);
    // setPoint counts points from 0, while the sample setter and part getters count from 1, so
    // this is the point that sample 4 addresses. Its 7.0 shows whether a real write disturbs the
    // imaginary part.
    setPoint(fft, 3, 0.0, 7.0);
    const std::vector<double> before = fftest::contents(fft);
    // Samples 0, 5 and -1 lie outside 1 to 4 and are ignored without an error.
    fft.SetSampleReal(0, 5.0);
    fft.SetSampleReal(5, 5.0);
    fft.SetSampleReal(-1, 5.0);
    EXPECT_EQ(fftest::contents(fft), before);
    fft.SetSampleReal(1, 1.5);
    fft.SetSampleReal(4, 2.5);
    // Sample i lands in slot 2 * (i - 1): sample 1 in slot 0 and sample 4 in slot 6, with the
    // earlier 7.0 intact in slot 7.
    EXPECT_EQ(fftest::contents(fft), (std::vector<double>{1.5, 0, 0, 0, 0, 0, 2.5, 7.0}));
    EXPECT_EQ(fft.RealPart(1), 1.5);
    EXPECT_EQ(fft.RealPart(4), 2.5);
    EXPECT_EQ(fft.ImagPart(4), 7.0);
    for (int outside : {0, 5, -3}) {
        EXPECT_EQ(fft.RealPart(outside), 0.0);
        EXPECT_EQ(fft.ImagPart(outside), 0.0);
    }
}

TEST_F(FastFourierTest, ClearImaginaryPartsKeepsRealParts)
{
    fft.SetSpectrumSize(4);
    for (int p = 0; p < 4; ++p)
        setPoint(fft, p, p + 1.0, -(p + 1.0));
    fft.ClearImaginaryParts();
    EXPECT_EQ(fftest::contents(fft), (std::vector<double>{1, 0, 2, 0, 3, 0, 4, 0}));
}

TEST_F(FastFourierTest, LineFrequencyOf2048PointsAtOneMillisecond)
{
    fft.SetSpectrumSize(2048);
    // The frequency is k / (interval * N). Exact comparison works although 0.001 has no exact
    // binary form: 1 / 0.001 rounds to 1000, and dividing by 2048, a power of two, adds no
    // rounding.
    EXPECT_EQ(fft.LineFrequency(1, 0.001), 0.48828125);
    EXPECT_EQ(fft.LineFrequency(1024, 0.001), 500.0);
    EXPECT_EQ(fft.LineFrequency(0, 0.001), 0.0);
    EXPECT_EQ(fft.LineFrequency(1025, 0.001), 0.0);
    EXPECT_EQ(fft.LineFrequency(-1, 0.001), 0.0);
    EXPECT_DOUBLE_EQ(fft.LineFrequency(300, 0.25), 300 / 0.25 / 2048);
}

TEST_F(FastFourierTest, LineFrequencyOfUnusableIntervalIsZeroWithoutFault)
{
    fft.SetSpectrumSize(2048);
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The interval has to be screened before the division, since 5 / 0.0 would raise the
    // divide-by-zero flag. The screening must be quiet as well: an ordered comparison such as
    // interval > 0 raises FE_INVALID for a NaN.
    for (double interval : {0.0, -0.0, -0.001, inf, -inf, nan}) {
        // Floating-point flags stay set until cleared, so without this one interval's flag would
        // be blamed on the next.
        std::feclearexcept(FE_ALL_EXCEPT);
        EXPECT_EQ(fft.LineFrequency(5, interval), 0.0) << interval;
        EXPECT_EQ(std::fetestexcept(FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW), 0) << interval;
    }
}

TEST_F(FastFourierTest, LineFrequencyBeyondDoubleRangeRaisesOverflow)
{
    fft.SetSpectrumSize(2);
    // 1e-320 is tiny but positive, so it counts as a usable interval. The result, 1 / (2 * 1e-320)
    // = 5e319, exceeds the double range and must raise the error instead of returning infinity.
    EXPECT_EQ(messageOf([&] { fft.LineFrequency(1, 1e-320); }),
              "Component \"FFT1\": floating-point overflow");
}

// Read-outs straight from the table of definitions, in double arithmetic,
// which agrees with the engine's extended sums within a few ulps.
struct Expected
{
    // byDefinition fills these by position, so their order must match its braces.
    double magnitude, power, cosine, sine;
};

// Computes line k, from 0 to n / 2, of n interleaved points. Line k joins point k with its mirror
// n - k. With n = 8, point 3 = (1, 2) and point 5 = (3, 0), cosine is 4 / 8 = 0.5, sine 2 / 8 =
// 0.25, and power (1 + 4 + 9) / 8 = 1.75. Power therefore isn't the square of the magnitude.
Expected byDefinition(const std::vector<double>& a, int n, int k)
{
    const auto re = [&](int p) { return a[2 * p]; };
    const auto im = [&](int p) { return a[2 * p + 1]; };
    if (k == 0)
        return {std::hypot(re(0), im(0)) / n, (re(0) * re(0) + im(0) * im(0)) / n, re(0) / n, 0.0};
    const int m = n - k;
    return {std::hypot(re(k) + re(m), im(k) - im(m)) / n,
            (re(k) * re(k) + im(k) * im(k) + re(m) * re(m) + im(m) * im(m)) / n,
            (re(k) + re(m)) / n, (im(k) - im(m)) / n};
}

TEST_F(FastFourierTest, ReadOutsFollowTheirDefinitionsOnEveryLine)
{
    for (int n : {1, 2, 16, 64}) {
        const std::vector<double> values = fftest::randomValues(2 * n, 7 + n, 3.0);
        fftest::load(fft, values);
        for (int k = 0; k <= n / 2; ++k) {
            const Expected expected = byDefinition(values, n, k);
            EXPECT_DOUBLE_EQ(fft.MagnitudeAt(k), expected.magnitude) << n << " " << k;
            EXPECT_DOUBLE_EQ(fft.PowerAt(k), expected.power) << n << " " << k;
            EXPECT_DOUBLE_EQ(fft.CosineTermAt(k), expected.cosine) << n << " " << k;
            // The sine term must be exactly zero on the two end lines, where it is fixed at 0 or a
            // point cancels against itself, and nonzero on the random lines between them.
            EXPECT_EQ(fft.SineTermAt(k) == 0.0, k == 0 || k == n / 2) << n << " " << k;
            EXPECT_DOUBLE_EQ(fft.SineTermAt(k), expected.sine) << n << " " << k;
        }
        // Just outside the range on both sides, plus n. For n = 16, index 9 is a stored point but
        // not a line, so it still reads zero.
        for (int k : {-1, n / 2 + 1, n}) {
            EXPECT_EQ(fft.MagnitudeAt(k), 0.0);
            EXPECT_EQ(fft.PowerAt(k), 0.0);
            EXPECT_EQ(fft.CosineTermAt(k), 0.0);
            EXPECT_EQ(fft.SineTermAt(k), 0.0);
            EXPECT_EQ(fft.PhaseAt(k), 0.0);
            EXPECT_EQ(fft.LineFrequency(k, 0.001), 0.0);
        }
    }
}

TEST_F(FastFourierTest, NyquistLineUsesItsPointTwice)
{
    fft.SetSpectrumSize(8);
    setPoint(fft, 4, -3.0, 4.0);
    EXPECT_EQ(fft.MagnitudeAt(4), 2 * 3.0 / 8);
    EXPECT_EQ(fft.PowerAt(4), 2 * 25.0 / 8);
    EXPECT_EQ(fft.CosineTermAt(4), 2 * -3.0 / 8);
    EXPECT_EQ(fft.SineTermAt(4), 0.0);
}

TEST_F(FastFourierTest, LineZeroIsNotDoubled)
{
    fft.SetSpectrumSize(8);
    setPoint(fft, 0, 3.0, 4.0);
    // The imaginary part counts in magnitude and power but not in the sine term or phase.
    // Magnitude is 5 / 8, although the cosine term is 3 / 8 and the sine term 0.
    EXPECT_EQ(fft.MagnitudeAt(0), 5.0 / 8);
    EXPECT_EQ(fft.PowerAt(0), 25.0 / 8);
    EXPECT_EQ(fft.CosineTermAt(0), 3.0 / 8);
    EXPECT_EQ(fft.SineTermAt(0), 0.0);
    EXPECT_EQ(fft.PhaseAt(0), 0.0);
}

TEST_F(FastFourierTest, SinglePointHasOnlyLineZero)
{
    fft.SetSpectrumSize(1);
    setPoint(fft, 0, -6.0, 8.0);
    EXPECT_EQ(fft.MagnitudeAt(0), 10.0);
    EXPECT_EQ(fft.PowerAt(0), 100.0);
    EXPECT_EQ(fft.CosineTermAt(0), -6.0);
    for (int k : {0, 1}) {
        EXPECT_EQ(fft.LineFrequency(k, 0.001), 0.0);
        EXPECT_EQ(fft.PhaseAt(k), 0.0);
        EXPECT_EQ(fft.SineTermAt(k), 0.0);
    }
    EXPECT_EQ(fft.MagnitudeAt(1), 0.0);
}

struct PhaseCase
{
    double re, im, phase;
};

// googletest finds this through argument-dependent lookup, so it must stay in the namespace of
// PhaseCase. Without it, parameters would print as raw bytes.
void PrintTo(const PhaseCase& c, std::ostream* os)
{
    *os << "point (" << c.re << ", " << c.im << ") phase " << c.phase;
}

class PhaseRule : public FastFourierTest, public ::testing::WithParamInterface<PhaseCase>
{
};

// The phase is the arctangent of im / re, which stays within -pi/2 to pi/2. Opposite points share
// a phase: (1, 1) and (-1, -1) both give pi/4, where atan2 would tell them apart.
TEST_P(PhaseRule, ArctangentOfQuotientWithoutQuadrant)
{
    const PhaseCase c = GetParam();
    fft.SetSpectrumSize(8);
    setPoint(fft, 3, c.re, c.im);
    setPoint(fft, 5, 100.0, -50.0); // the mirror point plays no part
    EXPECT_DOUBLE_EQ(fft.PhaseAt(3), c.phase) << c.re << " " << c.im;
}

constexpr double kQuarterPi = std::numbers::pi / 4;
// A zero real part of either sign gives pi/2 when the imaginary part is positive, even at 1e-300,
// and -pi/2 when it is negative or zero. No small value is treated as zero.
INSTANTIATE_TEST_SUITE_P(
    Points, PhaseRule,
    ::testing::Values(PhaseCase{1, 1, kQuarterPi}, PhaseCase{-1, 1, -kQuarterPi},
                      PhaseCase{1, -1, -kQuarterPi}, PhaseCase{-1, -1, kQuarterPi},
                      PhaseCase{2, 0, 0.0}, PhaseCase{-2, 0, 0.0},
                      PhaseCase{1, std::sqrt(3.0), std::numbers::pi / 3}, PhaseCase{0, 2, kHalfPi},
                      PhaseCase{0, 1e-300, kHalfPi}, PhaseCase{0, -2, -kHalfPi},
                      PhaseCase{0, 0, -kHalfPi}, PhaseCase{-0.0, 0, -kHalfPi}));

TEST_F(FastFourierTest, PhaseOnTheImaginaryAxisIsExactlyHalfPi)
{
    fft.SetSpectrumSize(4);
    setPoint(fft, 1, 0.0, 3.0);
    // Compared bit for bit in value, whereas the parameterised cases above accept a few ulps.
    EXPECT_EQ(fft.PhaseAt(1), 1.5707963267948966);
    setPoint(fft, 1, 0.0, -3.0);
    EXPECT_EQ(fft.PhaseAt(1), -1.5707963267948966);
}

TEST_F(FastFourierTest, ReadOutsLeaveTheBufferAlone)
{
    const std::vector<double> values = fftest::randomValues(32, 3);
    fftest::load(fft, values);
    for (int k = -1; k <= 9; ++k) {
        fft.MagnitudeAt(k);
        fft.PowerAt(k);
        fft.PhaseAt(k);
        fft.CosineTermAt(k);
        fft.SineTermAt(k);
        fft.LineFrequency(k, 0.001);
    }
    EXPECT_EQ(fftest::contents(fft), values);
}

TEST_F(FastFourierTest, ReadOutOverflowRaisesNamedFault)
{
    fft.SetSpectrumSize(2);
    setPoint(fft, 1, 1e300, 1e300);
    EXPECT_EQ(messageOf([&] { fft.PowerAt(1); }), "Component \"FFT1\": floating-point overflow");
    setPoint(fft, 0, 1.5e308, 0.0);
    EXPECT_EQ(messageOf([&] { fft.PowerAt(0); }), "Component \"FFT1\": floating-point overflow");
}

TEST_F(FastFourierTest, ReadOutInvalidOperationRaisesNamedFault)
{
    const double inf = std::numeric_limits<double>::infinity();
    fft.SetSpectrumSize(4);
    setPoint(fft, 1, inf, 0.0);
    setPoint(fft, 3, -inf, 0.0);
    // Points 1 and 3 are mirrors at size 4, and adding their real parts is inf + -inf, an invalid
    // operation. Unlike a NaN already in the data, this NaN is created by the read-out.
    EXPECT_EQ(messageOf([&] { fft.CosineTermAt(1); }),
              "Component \"FFT1\": floating-point invalid operation");
    EXPECT_EQ(messageOf([&] { fft.MagnitudeAt(1); }),
              "Component \"FFT1\": floating-point invalid operation");
}

TEST_F(FastFourierTest, ReadOutUnderflowRaisesNothing)
{
    fft.SetSpectrumSize(4);
    setPoint(fft, 1, 1e-300, 3e-310);
    setPoint(fft, 3, 1e-310, -1e-310);
    // The squares are near 1e-600 and vanish in a double. Underflow counts as an ordinary result,
    // not a fault.
    EXPECT_NO_THROW(fft.PowerAt(1));
    EXPECT_NO_THROW(fft.MagnitudeAt(1));
    EXPECT_NO_THROW(fft.SineTermAt(1));
    EXPECT_NO_THROW(fft.PhaseAt(1));
    // The true value is about 1e-300 / 4 = 2.5e-301, an ordinary double. Squaring in double
    // precision would lose it and return 0.
    EXPECT_GT(fft.MagnitudeAt(1), 0.0);
}

TEST_F(FastFourierTest, FaultFlagsRaisedBeforeAReadOutDoNotCount)
{
    fft.SetSpectrumSize(4);
    setPoint(fft, 1, 1.0, 2.0);
    // Sets the sticky flags as earlier, unrelated arithmetic might. Each call has to judge only
    // the flags its own work raises.
    std::feraiseexcept(FE_OVERFLOW | FE_INVALID | FE_DIVBYZERO);
    EXPECT_NO_THROW(fft.MagnitudeAt(1));
    std::feraiseexcept(FE_OVERFLOW);
    EXPECT_NO_THROW(fft.RunForward());
}

// A NaN part answers NaN from every read-out, quietly: no read-out raises
// "invalid operation" where the others do not.
TEST_F(FastFourierTest, NaNPartsReadOutAsNaNWithoutFault)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    fft.SetSpectrumSize(8);
    // The zero real parts matter most: the rule for the imaginary axis would answer pi/2 or -pi/2
    // and hide the NaN.
    for (const auto& [re, im] : {std::pair{0.0, nan}, std::pair{-0.0, nan}, std::pair{nan, 0.0},
                                 std::pair{nan, nan}, std::pair{2.0, nan}}) {
        setPoint(fft, 3, re, im);
        std::feclearexcept(FE_ALL_EXCEPT);
        EXPECT_TRUE(std::isnan(fft.PhaseAt(3))) << re << " " << im;
        EXPECT_TRUE(std::isnan(fft.MagnitudeAt(3))) << re << " " << im;
        EXPECT_TRUE(std::isnan(fft.PowerAt(3))) << re << " " << im;
        EXPECT_EQ(std::fetestexcept(FE_INVALID), 0) << re << " " << im;
    }
}

// At N = 2 line 1 is point 1 with itself as mirror: cosine 2e308, sine 0.
// The sum of squares, 4e616, is beyond doubles but within the extended
// format, and the magnitude 1e308 is a double again.
TEST_F(FastFourierTest, MagnitudeSumsInExtendedPrecision)
{
    fft.SetSpectrumSize(2);
    setPoint(fft, 1, 1e308, 0.0);
    double magnitude = 0.0;
    EXPECT_NO_THROW(magnitude = fft.MagnitudeAt(1));
    EXPECT_EQ(magnitude, 1e308);
    setPoint(fft, 1, 0.0, 1e308);
    EXPECT_NO_THROW(magnitude = fft.MagnitudeAt(1));
    EXPECT_EQ(magnitude, 0.0);
    // The real part doubles to -2e308, beyond a double, and the imaginary part cancels. Halving
    // brings the result back to 1e308.
    setPoint(fft, 1, -1e308, -1e308);
    EXPECT_NO_THROW(magnitude = fft.MagnitudeAt(1));
    EXPECT_EQ(magnitude, 1e308);
}

// A faulting transform has worked on the data in place: PointData holds the
// transformed values with the fault's infinities, not the input. Everything
// else is as before, and the component computes as a fresh one would.
TEST_F(FastFourierTest, FaultingTransformLeavesAUsableComponent)
{
    fillDistinctState();
    const std::vector<double> userWeights = weights();
    // The Hamming weights over 8 points add up to 8 * 0.543478261, about 4.35, so the first output
    // would be about 6.5e308 and overflows.
    for (int i = 1; i <= 8; ++i)
        fft.SetSampleReal(i, 1.5e308);
    fft.SetWeightingWindow(TFastFourierWgtWin::fwHamming);
    EXPECT_EQ(messageOf([&] { fft.RunForward(); }), "Component \"FFT1\": floating-point overflow");
    EXPECT_EQ(fft.SpectrumSize(), 8);
    EXPECT_EQ(weights(), userWeights);
    EXPECT_EQ(fft.WeightingWindow(), TFastFourierWgtWin::fwHamming);
    EXPECT_TRUE(std::isinf(fft.RealPart(1)));

    const std::vector<double> input = fftest::randomValues(16, 11);
    TFastFourier fresh;
    fftest::load(fresh, input);
    // Written in place instead of through load, so the component keeps the state the fault left
    // behind. Loading could reset the very thing under test.
    std::copy(input.begin(), input.end(), fftest::writablePoints(fft));
    // Follows the load of fresh, since setting a size returns all weights to 1.
    std::copy(userWeights.begin(), userWeights.end(), fresh.UserWindow().begin());
    fresh.SetWeightingWindow(TFastFourierWgtWin::fwHamming);
    fft.RunForward();
    fresh.RunForward();
    EXPECT_EQ(fftest::contents(fft), fftest::contents(fresh));
    EXPECT_EQ(fft.MagnitudeAt(2), fresh.MagnitudeAt(2));

    // Bit reversal brings points 0 and 4 of 8 together in the first pass, where inf + -inf gives
    // NaN. This covers the invalid-operation fault in the other direction.
    setPoint(fft, 0, std::numeric_limits<double>::infinity(), 0.0);
    setPoint(fft, 4, -std::numeric_limits<double>::infinity(), 0.0);
    EXPECT_THROW(fft.ComplexFFT(-1), EVornFourierError);
    EXPECT_TRUE(std::isnan(fft.RealPart(1)));
    // Both components get the same raw input again, because the transforms overwrote it and the
    // fault left NaN in one of them.
    std::copy(input.begin(), input.end(), fftest::writablePoints(fft));
    std::copy(input.begin(), input.end(), fftest::writablePoints(fresh));
    fft.ComplexFFT(-1);
    fresh.ComplexFFT(-1);
    EXPECT_EQ(fftest::contents(fft), fftest::contents(fresh));
}

} // namespace
