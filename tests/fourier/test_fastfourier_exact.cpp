// Bit-exactness: the engine must store exactly the doubles that the plain
// algorithm gives when every formula is evaluated in x87 extended precision
// and rounded where its result is stored. The reference below is written as
// plainly as possible: one weight per point, the one-based permutation loop,
// and the factor-outer butterfly loop with the recurrence advanced after every
// factor. Any reordering or shortcut in the engine has to match it bit for bit.
#include "fourier/fastfourier.h"
#include "tests/fourier/test_fastfourier_util.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <thread>
#include <utility>
#include <vector>

// The reference relies on long double having the 64-bit significand of x87. With another format it
// would round differently and its bits would prove nothing, so the build stops.
static_assert(LDBL_MANT_DIG == 64);

namespace {

using Wgt = TFastFourierWgtWin;

// Each multiple is written out with the L suffix. Without the suffix the literal would first round
// to double and lose the extra bits.
const long double kPi = 3.14159265358979323846264338327950288L;
const long double kTwoPi = 6.28318530717958647692528676655900577L;
const long double kFourPi = 12.5663706143591729538505735331180115L;
const long double kSixPi = 18.8495559215387594307758602996770173L;

// Owns a copy of the input and transforms it in place. A test gives the same input to this class
// and to the component, runs the same operation on both and compares data() with PointData().
class ReferenceTransform
{
public:
    explicit ReferenceTransform(std::vector<double> data) : m_a(std::move(data)) {}

    const std::vector<double>& data() const { return m_a; }

    void runForward(Wgt window, const std::vector<double>& userWindow)
    {
        weight(window, userWindow);
        complexFft(+1);
    }

    // The butterflies expect bit-reversed order, so the permutation goes first. The sign of
    // direction alone decides the division by n, while its size also multiplies the angle: -3
    // divides once by n but turns three times as far.
    void complexFft(int direction)
    {
        permute();
        butterflies(direction);
        if (direction < 0)
            for (double& value : m_a)
                value = static_cast<double>(static_cast<long double>(value) / n());
    }

private:
    int n() const { return static_cast<int>(m_a.size() / 2); }
    // One-based access as in the algorithm's description.
    double& a(int t) { return m_a[t - 1]; }

    // Point p, counted from 1, owns slots 2p - 1 and 2p. The product is formed in extended
    // precision and rounded once, on storing.
    void scale(int p, long double w)
    {
        a(2 * p - 1) = static_cast<double>(w * a(2 * p - 1));
        a(2 * p) = static_cast<double>(w * a(2 * p));
    }

    // Gives the weight at distance d from the centre p = n / 2. For n = 8, d runs from -3 to 4, so
    // the window isn't symmetric about the middle of the array. Halving in floating point matters
    // at n = 1, where d is 0.5.
    long double centredWeight(Wgt window, int p) const
    {
        const long double size = n();
        const long double d = p - size / 2;
        // The grouping is part of the definition: multiplying before dividing can round
        // differently from d * (k / size).
        const auto c = [&](long double k) { return cosl((d * k) / size); };
        switch (window) {
        case Wgt::fwCos2:
            return c(kPi) * c(kPi);
        case Wgt::fwGauss: {
            // t is 6 * d / size, so the last point, at d = size / 2, has t = 3 and weight
            // exp(-4.5), about 0.011.
            const long double t = ((d * 3) / size) * 2;
            return expl((t * t) * -0.5L);
        }
        case Wgt::fwHamming:
            // The centre weighs 0.456521739 + 0.543478261 = 1, and the last point 0.543478261 -
            // 0.456521739 = 0.086956522.
            return 0.456521739L * c(kTwoPi) + 0.543478261L;
        case Wgt::fwBlackman:
            // The brackets fix the order of the additions, and another order could change the last
            // bit.
            return (0.49656L * c(kTwoPi) + 0.42659L) + 0.076848L * c(kFourPi);
        case Wgt::fwBlkmHarris:
            return ((0.48829L * c(kTwoPi) + 0.35875L) + 0.14128L * c(kFourPi)) +
                   0.01168L * c(kSixPi);
        // Takes the ordinal from 1 to 8 that has neither a case here nor separate handling in
        // weight.
        default:
            return ((0.4891775L * c(kTwoPi) + 0.3635819L) + 0.1365995L * c(kFourPi)) +
                   0.0106411L * c(kSixPi);
        }
    }

    void weight(Wgt window, const std::vector<double>& userWindow)
    {
        const int ordinal = static_cast<int>(window);
        // Ordinal 0 and everything above 8 leave the points exactly as they are.
        if (ordinal == 0 || ordinal > 8)
            return;
        if (window == Wgt::fwTriangle) {
            // Each weight serves a pair from both ends. For n = 8, points 1 and 8 get 2 / 8 and
            // points 4 and 5 get 1. With n = 1 the loop doesn't run and the point stays
            // unweighted.
            for (int p = 1; p <= n() / 2; ++p) {
                const long double w = static_cast<long double>(2 * p) / n();
                scale(p, w);
                scale(n() + 1 - p, w);
            }
            return;
        }
        // userWindow is read only for fwUserDef, so callers may pass an empty vector with other
        // windows.
        for (int p = 1; p <= n(); ++p)
            scale(p, window == Wgt::fwUserDef ? userWindow[p - 1] : centredWeight(window, p));
    }

    // Reorders the points by bit-reversed index, with j the partner slot of q. For n = 4, j takes
    // 1, 5, 3, 7 as q takes 1, 3, 5, 7, so only the second and third points change places.
    void permute()
    {
        int j = 1;
        for (int q = 1; q <= 2 * n() - 1; q += 2) {
            // Swapping only when j is ahead handles each pair once; a second swap would undo the
            // first.
            if (j > q) {
                std::swap(a(j), a(q));
                std::swap(a(j + 1), a(q + 1));
            }
            int m = n();
            // Adds one to the reversed index, carrying from the top bit down: each set bit is
            // cleared and the next lower one tried.
            while (m >= 2 && j > m) {
                j -= m;
                m /= 2;
            }
            j += m;
        }
    }

    void butterflies(int direction)
    {
        // h is the distance in slots between the two halves of a butterfly, two slots per point.
        // For n = 8 it takes 2, 4 and 8; for n = 1 there is no pass.
        for (int h = 2; 2 * n() > h; h *= 2) {
            const int l = 2 * h;
            // theta, alpha and beta are rounded to double here, and those roundings shape every
            // later factor, so they belong to the expected bits.
            const double theta = static_cast<double>((direction * kTwoPi) / h);
            const long double s = sinl(0.5L * theta);
            // alpha equals cos(theta) - 1, written through the half angle to keep precision when
            // theta is small.
            const double alpha = static_cast<double>((s * s) * -2);
            const double beta = static_cast<double>(sinl(theta));
            double u = 1.0;
            double v = 0.0;
            for (int r = 1; r <= h - 1; r += 2) {
                for (int t = r; t <= 2 * n(); t += l) {
                    const int b = t + h;
                    const long double lu = u;
                    const long double lv = v;
                    // The rotated value is rounded to double before it is added and subtracted.
                    // Keeping it extended would change the stored bits.
                    const double re = static_cast<double>(lu * a(b) - lv * a(b + 1));
                    const double im = static_cast<double>(lu * a(b + 1) + lv * a(b));
                    // The lower half is written first because both results need the old a(t).
                    a(b) = static_cast<double>(static_cast<long double>(a(t)) - re);
                    a(b + 1) = static_cast<double>(static_cast<long double>(a(t + 1)) - im);
                    a(t) = static_cast<double>(static_cast<long double>(a(t)) + re);
                    a(t + 1) = static_cast<double>(static_cast<long double>(a(t + 1)) + im);
                }
                // Both old values are kept, since the second line would otherwise use the new u.
                // At h = 4 and direction 1, alpha is about -1 and beta 1, turning (1, 0) into
                // about (0, 1).
                const long double lu = u;
                const long double lv = v;
                u = static_cast<double>((lu * alpha - lv * beta) + lu);
                v = static_cast<double>((lv * alpha + lu * beta) + lv);
            }
        }
    }

    std::vector<double> m_a;
};

// Comparing bytes tells -0.0 from 0.0, which == would treat as equal. The size check also keeps
// memcmp within both arrays.
bool sameBits(const std::vector<double>& x, std::span<const double> y)
{
    return x.size() == y.size() && std::memcmp(x.data(), y.data(), x.size() * sizeof(double)) == 0;
}

// Index of the first differing double, for the failure message.
std::size_t firstDifference(const std::vector<double>& x, std::span<const double> y)
{
    // Counts doubles, not points: 7 means the imaginary part of point 3, counted from 0. Equal
    // arrays give x.size(), and y must be at least as long as x.
    std::size_t i = 0;
    while (i < x.size() && std::memcmp(&x[i], &y[i], sizeof(double)) == 0)
        ++i;
    return i;
}

class ExactRunForward : public ::testing::TestWithParam<int>
{
};

TEST_P(ExactRunForward, EveryWindowStoresTheReferenceBits)
{
    const int n = GetParam();
    for (int ordinal : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 255}) {
        const auto window = static_cast<Wgt>(ordinal);
        const std::vector<double> input = fftest::randomValues(2 * n, n + ordinal, 4.0);
        TFastFourier fft;
        fftest::load(fft, input);
        const std::vector<double> userWeights = fftest::randomValues(n, 3 * n + ordinal);
        // Random weights are stored for every window, so one that wrongly used them would differ.
        // They go in after the load because sizing resets them.
        std::copy(userWeights.begin(), userWeights.end(), fft.UserWindow().begin());
        fft.SetWeightingWindow(window);
        fft.RunForward();
        ReferenceTransform reference(input);
        reference.runForward(window, userWeights);
        EXPECT_TRUE(sameBits(reference.data(), fft.PointData()))
            << "N = " << n << ", window " << ordinal << ", first difference at "
            << firstDifference(reference.data(), fft.PointData());
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, ExactRunForward,
                         ::testing::Values(1, 2, 4, 8, 16, 32, 256, 1024, 2048, 4096, 8192, 32768,
                                           65536, 131072));

TEST(ExactComplexFft, AnyDirectionStoresTheReferenceBits)
{
    for (int n : {1, 2, 16, 2048, 16384}) {
        // 2 and -3 show that a direction isn't reduced to its sign.
        for (int direction : {+1, -1, 2, -3}) {
            const std::vector<double> input = fftest::randomValues(2 * n, n - direction, 1e3);
            TFastFourier fft;
            fftest::load(fft, input);
            fft.ComplexFFT(direction);
            ReferenceTransform reference(input);
            reference.complexFft(direction);
            EXPECT_TRUE(sameBits(reference.data(), fft.PointData()))
                << "N = " << n << ", direction " << direction << ", first difference at "
                << firstDifference(reference.data(), fft.PointData());
        }
    }
}

TEST(ExactComplexFft, LargeTransformStoresTheReferenceBits)
{
    const int n = 1 << 18;
    const std::vector<double> input = fftest::randomValues(2 * n, 77);
    TFastFourier fft;
    fftest::load(fft, input);
    fft.ComplexFFT(+1);
    ReferenceTransform reference(input);
    reference.complexFft(+1);
    EXPECT_TRUE(sameBits(reference.data(), fft.PointData()))
        << "first difference at " << firstDifference(reference.data(), fft.PointData());
}

TEST(ExactComplexFft, SignedZerosAndRepeatedRunsStoreTheReferenceBits)
{
    // Signed zeros survive or vanish depending on the exact operations.
    const int n = 64;
    std::vector<double> input = fftest::randomValues(2 * n, 1);
    // Every third slot becomes a zero: even slots, the real parts, get -0.0 and odd slots, the
    // imaginary parts, get 0.0.
    for (std::size_t i = 0; i < input.size(); i += 3)
        input[i] = (i % 2 == 0) ? -0.0 : 0.0;
    TFastFourier fft;
    fftest::load(fft, input);
    fft.SetWeightingWindow(Wgt::fwBlkmHarris);
    ReferenceTransform reference(input);
    // Nothing is reloaded between runs, so each run weights and transforms the previous output on
    // both sides.
    for (int run = 0; run < 3; ++run) {
        fft.RunForward();
        reference.runForward(Wgt::fwBlkmHarris, {});
        EXPECT_TRUE(sameBits(reference.data(), fft.PointData())) << "run " << run;
    }
}

// The factors of a size and direction are formed once per thread and kept:
// a transform that repeats the last one's size and direction, returns to an
// earlier one, grows or shrinks it, or differs in the direction alone stores
// the reference bits all the same. On a thread of its own, so the first
// transform finds no factors formed.
TEST(ExactComplexFft, RepeatedAndInterleavedSizesStoreTheReferenceBits)
{
    struct Step
    {
        int n;
        int direction;
    };
    // Covers an immediate repeat, a return to a smaller size, and sign and magnitude changes of
    // direction at 2048.
    const Step steps[] = {{1024, +1}, {2048, +1}, {2048, +1}, {1024, +1}, {2048, -1},
                          {2048, +2}, {2048, +1}, {8192, +1}, {16, -1},   {4096, +1}};
    // join follows at once, so the locals captured by reference outlive the thread.
    std::thread([&] {
        int index = 0;
        for (const Step& step : steps) {
            // index advances here, giving each step its own seed, so the failure message below
            // counts steps from 1.
            const std::vector<double> input = fftest::randomValues(2 * step.n, 500 + index++, 1e3);
            TFastFourier fft;
            fftest::load(fft, input);
            fft.ComplexFFT(step.direction);
            ReferenceTransform reference(input);
            reference.complexFft(step.direction);
            EXPECT_TRUE(sameBits(reference.data(), fft.PointData()))
                << "step " << index << ": N = " << step.n << ", direction " << step.direction
                << ", first difference at " << firstDifference(reference.data(), fft.PointData());
        }
    }).join();
}

} // namespace
