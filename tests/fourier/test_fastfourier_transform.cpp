// The windowed transform: accuracy against FFTW's long-double build, the sign
// convention, the inverse, the window weights at the points that define them,
// and floating-point faults.
#include "fourier/fastfourier.h"
#include "tests/fourier/test_fastfourier_util.h"

#include <fftw3.h>
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <complex>
#include <cstdint>
#include <limits>
#include <numbers>
#include <ostream>
#include <string>
#include <vector>

namespace {

using fftest::setPoint;
using Wgt = TFastFourierWgtWin;

// Forward transform with the positive exponent, computed by FFTW in long double.
std::vector<std::complex<long double>> oracle(const std::vector<double>& interleaved)
{
    // The engine's forward direction uses the exponent +i, which FFTW calls backward. Neither side
    // divides by N, so the results compare directly.
    const int n = static_cast<int>(interleaved.size() / 2);
    std::vector<std::complex<long double>> data(n);
    for (int p = 0; p < n; ++p)
        data[p] = {interleaved[2 * p], interleaved[2 * p + 1]};
    // std::complex<long double> has the same layout as fftwl_complex, so the vector can serve as
    // FFTW's buffer, here for input and output at once.
    auto* buffer = reinterpret_cast<fftwl_complex*>(data.data());
    // The data is already in place when the plan is made. That works because FFTW_ESTIMATE leaves
    // the arrays alone while planning; a measuring plan would overwrite them.
    fftwl_plan plan = fftwl_plan_dft_1d(n, buffer, buffer, FFTW_BACKWARD, FFTW_ESTIMATE);
    fftwl_execute(plan);
    fftwl_destroy_plan(plan);
    return data;
}

// Root-mean-square error of the engine's spectrum relative to the oracle's.
double relativeRmsError(const TFastFourier& fft,
                        const std::vector<std::complex<long double>>& exact)
{
    // Computes sqrt(sum |got - exact|^2 / sum |exact|^2) in long double, so that the measurement
    // adds almost no error of its own. The reference must not be all zeros, or the quotient is
    // NaN, and the component must hold at least as many points as the reference.
    long double error = 0.0L;
    long double norm = 0.0L;
    for (std::size_t p = 0; p < exact.size(); ++p) {
        const std::complex<long double> got(fft.PointData()[2 * p], fft.PointData()[2 * p + 1]);
        error += std::norm(got - exact[p]);
        norm += std::norm(exact[p]);
    }
    return static_cast<double>(std::sqrt(error / norm));
}

TEST(FastFourierTransform, MatchesLongDoubleFftwForEveryPowerOfTwoUpTo65536)
{
    // The same component serves all sizes, so each load also checks that resizing leaves nothing
    // behind from the previous one.
    TFastFourier fft;
    for (int bits = 0; bits <= 16; ++bits) {
        const int n = 1 << bits;
        const std::vector<double> input = fftest::randomValues(2 * n, 100 + bits);
        fftest::load(fft, input);
        // No window was chosen, so this also relies on the default window leaving the points
        // unweighted.
        fft.RunForward();
        // Rounding to double in every butterfly and in the twiddle recurrence
        // bounds the error by a small multiple of the double epsilon per pass.
        const double bound = 2.0 * DBL_EPSILON * (bits + 1);
        // For N = 65536 the bound is 2 * 2.2e-16 * 17, about 7.5e-15. The + 1 keeps it above zero
        // for N = 1, which has no passes.
        EXPECT_LE(relativeRmsError(fft, oracle(input)), bound) << "N = " << n;
    }
}

TEST(FastFourierTransform, ForwardThenInverseGivesTheInputBack)
{
    // The forward direction does not scale, so getting the input back requires direction -1 to
    // divide by N.
    TFastFourier fft;
    for (int n : {1, 2, 8, 2048, 4096, 65536}) {
        const std::vector<double> input = fftest::randomValues(2 * n, n);
        fftest::load(fft, input);
        fft.ComplexFFT(+1);
        fft.ComplexFFT(-1);
        double worst = 0.0;
        for (std::size_t i = 0; i < input.size(); ++i)
            worst = std::max(worst, std::abs(fft.PointData()[i] - input[i]));
        // This limits the largest absolute error of a single number, not an average. At N = 65536
        // it is about 3e-14.
        EXPECT_LE(worst, 8 * DBL_EPSILON * (std::log2(n) + 1)) << "N = " << n;
    }
}

TEST(FastFourierTransform, UnitImpulseGivesOneOnEveryLine)
{
    TFastFourier fft;
    fft.SetSpectrumSize(1024);
    // Point 1 is time 0, where the exponential is 1 on each line. The butterflies only add zeros
    // to that 1, so the comparison can be exact, and it also shows that the forward transform has
    // no factor 1 / N.
    fft.SetSampleReal(1, 1.0);
    fft.RunForward();
    for (int p = 0; p < 1024; ++p) {
        EXPECT_EQ(fft.PointData()[2 * p], 1.0) << p;
        EXPECT_EQ(fft.PointData()[2 * p + 1], 0.0) << p;
    }
}

TEST(FastFourierTransform, ConstantGoesToLineZero)
{
    TFastFourier fft;
    fft.SetSpectrumSize(256);
    for (int i = 1; i <= 256; ++i)
        fft.SetSampleReal(i, -0.75);
    fft.RunForward();
    EXPECT_DOUBLE_EQ(fft.RealPart(1), 256 * -0.75);
    EXPECT_EQ(fft.ImagPart(1), 0.0);
    for (int i = 2; i <= 256; ++i) {
        EXPECT_NEAR(fft.RealPart(i), 0.0, 1e-13) << i;
        EXPECT_NEAR(fft.ImagPart(i), 0.0, 1e-13) << i;
    }
}

// This fixes the sign convention. With the exponent +i a sine of line f gives +N/2 in the
// imaginary part of line f and -N/2 on the mirrored line N - f; the exponent -i would swap the
// signs. For f = 100 these are points 101 and 1949.
TEST(FastFourierTransform, SineAtLineFGivesPositiveHalfNImaginaryPart)
{
    TFastFourier fft;
    const int n = 2048;
    fft.SetSpectrumSize(n);
    for (int f : {1, 100, 1023}) {
        for (int t = 0; t < n; ++t)
            fft.SetSampleReal(t + 1, std::sin(2 * std::numbers::pi * f * t / n));
        // Needed from the second frequency on: the transform works in place, and SetSampleReal
        // replaces only the real parts, so the imaginary parts still hold the previous spectrum.
        fft.ClearImaginaryParts();
        fft.RunForward();
        EXPECT_NEAR(fft.ImagPart(f + 1), n / 2.0, 1e-9);
        EXPECT_NEAR(fft.ImagPart(n - f + 1), -n / 2.0, 1e-9);
        for (int i = 1; i <= n; ++i)
            EXPECT_NEAR(fft.RealPart(i), 0.0, 1e-9) << i;
        EXPECT_NEAR(fft.SineTermAt(f), 1.0, 1e-12);
    }
}

// x(n) written to point n + 1 for the 16-point cases of the read-out table.
void transform16(TFastFourier& fft, const std::function<double(int)>& x)
{
    // Setting the size also zeroes the points, even if the size is unchanged, so repeated calls
    // need no ClearImaginaryParts.
    fft.SetSpectrumSize(16);
    for (int t = 0; t < 16; ++t)
        fft.SetSampleReal(t + 1, x(t));
    fft.RunForward();
}

TEST(FastFourierReadOut, SixteenPointCosineAndSineLines)
{
    TFastFourier fft;
    const double b = 2.5;
    for (int k = 1; k < 8; ++k) {
        transform16(fft, [&](int t) { return b * std::cos(2 * std::numbers::pi * k * t / 16); });
        EXPECT_NEAR(fft.MagnitudeAt(k), b, 1e-14) << k;
        EXPECT_NEAR(fft.CosineTermAt(k), b, 1e-14) << k;
        EXPECT_NEAR(fft.SineTermAt(k), 0.0, 1e-14) << k;
        // For b = 2.5 the spectrum value is 8 * 2.5 = 20 and the power 2 / 16 * 20^2 = 50. That
        // equals the sum of the squared samples, 16 * 2.5^2 / 2.
        EXPECT_NEAR(fft.PowerAt(k), 8 * b * b, 1e-12) << k;
        EXPECT_NEAR(fft.PhaseAt(k), 0.0, 1e-14) << k;
        transform16(fft, [&](int t) { return b * std::sin(2 * std::numbers::pi * k * t / 16); });
        EXPECT_NEAR(fft.SineTermAt(k), b, 1e-14) << k;
        EXPECT_NEAR(fft.CosineTermAt(k), 0.0, 1e-14) << k;
        EXPECT_NEAR(fft.MagnitudeAt(k), b, 1e-14) << k;
    }
}

TEST(FastFourierReadOut, SixteenPointConstantAndAlternatingSignal)
{
    TFastFourier fft;
    for (double c : {1.75, -3.0}) {
        transform16(fft, [&](int) { return c; });
        EXPECT_DOUBLE_EQ(fft.MagnitudeAt(0), std::abs(c));
        EXPECT_DOUBLE_EQ(fft.CosineTermAt(0), c);
        EXPECT_DOUBLE_EQ(fft.PowerAt(0), 16 * c * c);
        EXPECT_EQ(fft.SineTermAt(0), 0.0);
    }
    const double b = 1.25;
    transform16(fft, [&](int t) { return t % 2 == 0 ? b : -b; });
    EXPECT_DOUBLE_EQ(fft.MagnitudeAt(8), 2 * b);
    EXPECT_DOUBLE_EQ(fft.CosineTermAt(8), 2 * b);
    EXPECT_DOUBLE_EQ(fft.PowerAt(8), 32 * b * b);
    EXPECT_EQ(fft.SineTermAt(8), 0.0);
}

TEST(FastFourierTransform, SumsAreRoundedThroughTheExtendedFormat)
{
    // 1 + (2^-53 + 2^-105) rounds to 1 + 2^-53 in the 64-bit significand,
    // halfway between two doubles, and then to the even one, 1. Rounding the
    // exact sum straight to double would give 1 + 2^-52.
    TFastFourier fft;
    // With two points the transform is a single butterfly: point 1 receives the sum and point 2
    // the difference.
    fft.SetSpectrumSize(2);
    fft.SetSampleReal(1, 1.0);
    // The constant is exact in double, being 2^-53 * (1 + 2^-52), so the only rounding tested is
    // that of the butterfly.
    fft.SetSampleReal(2, 0x1p-53 + 0x1p-105);
    fft.RunForward();
    EXPECT_EQ(fft.RealPart(1), 1.0);
    // Here the 2^-105 is lost in the 64-bit significand, and what remains, 1 - 2^-53, is itself a
    // double.
    EXPECT_EQ(fft.RealPart(2), 1.0 - 0x1p-53);
}

TEST(FastFourierTransform, SecondRunTransformsTheSpectrumAgain)
{
    // Two forward transforms give N x(-n mod N).
    TFastFourier fft;
    const int n = 512;
    const std::vector<double> input = fftest::randomValues(2 * n, 11);
    fftest::load(fft, input);
    fft.RunForward();
    fft.RunForward();
    for (int p = 0; p < n; ++p) {
        // The remainder maps p = 0 to itself instead of to n, which would lie past the end; p = 1
        // takes its value from 511.
        const int source = (n - p) % n;
        EXPECT_NEAR(fft.PointData()[2 * p], n * input[2 * source], 1e-11) << p;
        EXPECT_NEAR(fft.PointData()[2 * p + 1], n * input[2 * source + 1], 1e-11) << p;
    }
}

TEST(FastFourierTransform, SinglePointIsLeftAsItIs)
{
    TFastFourier fft;
    // One point needs no butterflies, and the inverse divides by 1, so exact equality holds even
    // for values such as 0.3 that binary cannot represent.
    fft.SetSpectrumSize(1);
    setPoint(fft, 0, 0.3, -0.7);
    fft.ComplexFFT(+1);
    EXPECT_EQ(fftest::contents(fft), (std::vector<double>{0.3, -0.7}));
    fft.ComplexFFT(-1);
    EXPECT_EQ(fftest::contents(fft), (std::vector<double>{0.3, -0.7}));
}

TEST(FastFourierTransform, OverflowRaisesNamedFault)
{
    TFastFourier fft;
    fft.setObjectName("FFT1");
    fft.SetSpectrumSize(64);
    for (int i = 1; i <= 64; ++i)
        fft.SetSampleReal(i, 1e307);
    try {
        fft.RunForward();
        FAIL() << "no exception";
    } catch (const EVornFourierError& error) {
        EXPECT_EQ(std::string(error.what()), "Component \"FFT1\": floating-point overflow");
    }
}

TEST(FastFourierTransform, InfiniteUserWeightOnZeroRaisesInvalidOperation)
{
    TFastFourier fft;
    fft.setObjectName("FFT1");
    fft.SetSpectrumSize(8);
    // The samples are zero after SetSpectrumSize, so this weight produces infinity times zero, an
    // invalid operation. It has to be written after the size is set, which resets the weights to
    // 1, and it takes effect only with fwUserDef selected.
    fft.UserWindow()[3] = std::numeric_limits<double>::infinity();
    fft.SetWeightingWindow(Wgt::fwUserDef);
    try {
        fft.RunForward();
        FAIL() << "no exception";
    } catch (const EVornFourierError& error) {
        EXPECT_EQ(std::string(error.what()),
                  "Component \"FFT1\": floating-point invalid operation");
    }
}

TEST(FastFourierTransform, ComplexFftChecksFaultsToo)
{
    TFastFourier fft;
    fft.SetSpectrumSize(4);
    setPoint(fft, 0, std::numeric_limits<double>::infinity(), 0.0);
    setPoint(fft, 2, -std::numeric_limits<double>::infinity(), 0.0);
    EXPECT_THROW(fft.ComplexFFT(-1), EVornFourierError);
}

TEST(FastFourierTransform, UnderflowRaisesNothing)
{
    TFastFourier fft;
    fft.SetSpectrumSize(256);
    // The samples cycle through 0, 1e-310 and -1e-310, all zero or subnormal, so the weighting and
    // the passes work below the normal range.
    for (int i = 1; i <= 256; ++i)
        fft.SetSampleReal(i, (i % 3 - 1) * 1e-310);
    // The points are not reloaded, so each window is applied to what the round trip before it
    // left.
    for (int window = 0; window <= 8; ++window) {
        fft.SetWeightingWindow(static_cast<Wgt>(window));
        EXPECT_NO_THROW(fft.RunForward()) << window;
        EXPECT_NO_THROW(fft.ComplexFFT(-1)) << window;
    }
}

// Weights of a window, seen by transforming all-ones real parts (imaginary
// parts optional) and transforming back.
std::vector<double> appliedWeights(Wgt window, int n, double imag = 0.0)
{
    // RunForward weights the points and then transforms them, while ComplexFFT(-1) undoes only the
    // transform. What remains is 1 times the weight in each real part and imag times the weight in
    // each imaginary part, with the rounding error of two transforms.
    TFastFourier fft;
    fft.SetSpectrumSize(n);
    for (int p = 0; p < n; ++p)
        setPoint(fft, p, 1.0, imag);
    fft.SetWeightingWindow(window);
    fft.RunForward();
    fft.ComplexFFT(-1);
    return fftest::contents(fft);
}

// Takes a point number counted from 1, as RealPart does, whereas setPoint counts from 0.
double realWeight(const std::vector<double>& data, int point)
{
    return data[2 * (point - 1)];
}

// Expected weights at point N / 2 (centre) and point N (end). The tolerance applies to the end
// value only; the centre is held to 1e-12 for each window.
struct WindowEnds
{
    Wgt window;
    double centre;
    double end;
    double tolerance;
};

// GoogleTest finds this overload through the argument's type and uses it to show the parameter in
// place of its raw bytes.
void PrintTo(const WindowEnds& c, std::ostream* os)
{
    *os << "window " << static_cast<int>(c.window);
}

class CentredWindow : public ::testing::TestWithParam<WindowEnds>
{
};

TEST_P(CentredWindow, CentreAndEndValuesAndSymmetry)
{
    const WindowEnds c = GetParam();
    const int n = 2048;
    const std::vector<double> w = appliedWeights(c.window, n);
    EXPECT_NEAR(realWeight(w, n / 2), c.centre, 1e-12);
    EXPECT_NEAR(realWeight(w, n), c.end, c.tolerance);
    // These windows are symmetric about point N / 2, so p pairs with N - p, for example 1 with
    // 2047. Point N has no partner and is left out.
    for (int p = 1; p < n; ++p)
        EXPECT_NEAR(realWeight(w, p), realWeight(w, n - p), 1e-13) << p;
}

// The tolerances follow the digits of the end constants: 0.086956522 has nine decimals and gets
// 1e-9, while ends known in full, 0 and exp(-4.5), get 1e-13.
INSTANTIATE_TEST_SUITE_P(Windows, CentredWindow,
                         ::testing::Values(WindowEnds{Wgt::fwCos2, 1.0, 0.0, 1e-13},
                                           WindowEnds{Wgt::fwGauss, 1.0, std::exp(-4.5), 1e-13},
                                           WindowEnds{Wgt::fwHamming, 1.0, 0.086956522, 1e-9},
                                           WindowEnds{Wgt::fwBlackman, 0.999998, 0.006878, 1e-6},
                                           WindowEnds{Wgt::fwBlkmHarris, 1.0, 0.00006, 1e-6},
                                           WindowEnds{Wgt::fwBlkmNuttall, 1.0, 0.0003628, 1e-7}));

// The weight of point p is sin^2(pi p / N), which is about 2.35e-6 at point 1. Counting points
// from 0 instead would give 0 there, so this pins down the offset.
TEST(FastFourierWindow, Cos2AtPointOneIsSineSquaredOfPiOverN)
{
    const int n = 2048;
    const double s = std::sin(std::numbers::pi / n);
    EXPECT_NEAR(realWeight(appliedWeights(Wgt::fwCos2, n), 1), s * s, 1e-15);
}

// Unlike the centred windows, the triangle mirrors p to N + 1 - p. It therefore has two middle
// points, 1024 and 1025, with weight 1, and its two ends share the weight 1 / 1024.
TEST(FastFourierWindow, TriangleRisesFromOneOver1024ToOneAndMirrors)
{
    const int n = 2048;
    const std::vector<double> w = appliedWeights(Wgt::fwTriangle, n);
    EXPECT_NEAR(realWeight(w, 1), 1.0 / 1024, 1e-15);
    EXPECT_NEAR(realWeight(w, n), 1.0 / 1024, 1e-15);
    EXPECT_NEAR(realWeight(w, 1024), 1.0, 1e-13);
    EXPECT_NEAR(realWeight(w, 1025), 1.0, 1e-13);
    for (int p = 1; p <= n / 2; ++p) {
        EXPECT_NEAR(realWeight(w, p), 2.0 * p / n, 1e-13) << p;
        EXPECT_NEAR(realWeight(w, n + 1 - p), 2.0 * p / n, 1e-13) << p;
    }
}

TEST(FastFourierWindow, ImaginaryPartsAreWeightedToo)
{
    const int n = 2048;
    const std::vector<double> w = appliedWeights(Wgt::fwHamming, n, 1.0);
    // Index 2n - 1 is the imaginary part of point N, and the index below is that of point N / 2,
    // so both must show the window's end and centre weights.
    EXPECT_NEAR(w[2 * n - 1], 0.086956522, 1e-9);
    EXPECT_NEAR(w[2 * (n / 2 - 1) + 1], 1.0, 1e-12);
}

struct SinglePointCase
{
    Wgt window;
    double weight;
};

void PrintTo(const SinglePointCase& c, std::ostream* os)
{
    *os << "window " << static_cast<int>(c.window);
}

class SinglePointWindow : public ::testing::TestWithParam<SinglePointCase>
{
};

TEST_P(SinglePointWindow, WeightsTheOnlyPointWithTheEndValue)
{
    // With one point the transform is the identity and d = 1/2 = N/2.
    const SinglePointCase c = GetParam();
    TFastFourier fft;
    fft.SetSpectrumSize(1);
    setPoint(fft, 0, 2.0, -4.0);
    fft.SetWeightingWindow(c.window);
    fft.RunForward();
    // With Hamming, for instance, 2 and -4 become about 0.1739 and -0.3478, the same weight on
    // both parts.
    EXPECT_NEAR(fft.RealPart(1), 2.0 * c.weight, 1e-9);
    EXPECT_NEAR(fft.ImagPart(1), -4.0 * c.weight, 1e-9);
}

// The only point is also point N, so the weights other than the triangle's repeat the end values
// of the 2048-point cases.
INSTANTIATE_TEST_SUITE_P(Windows, SinglePointWindow,
                         ::testing::Values(SinglePointCase{Wgt::fwTriangle, 1.0},
                                           SinglePointCase{Wgt::fwCos2, 0.0},
                                           SinglePointCase{Wgt::fwGauss, std::exp(-4.5)},
                                           SinglePointCase{Wgt::fwHamming, 0.086956522},
                                           SinglePointCase{Wgt::fwBlackman, 0.006878},
                                           SinglePointCase{Wgt::fwBlkmNuttall, 0.0003628}));

// A new component for each call, so no window or spectrum carries over between the compared runs.
std::vector<double> forwardWith(Wgt window, const std::vector<double>& input)
{
    TFastFourier fft;
    fftest::load(fft, input);
    fft.SetWeightingWindow(window);
    fft.RunForward();
    return fftest::contents(fft);
}

TEST(FastFourierWindow, UnnamedOrdinalsAndDefaultUserWeightsLeavePointsUnweighted)
{
    const std::vector<double> input = fftest::randomValues(2 * 128, 5);
    const std::vector<double> rectangle = forwardWith(Wgt::fwRectangle, input);
    // Exact equality is justified because leaving a point alone and multiplying it by a default
    // weight of 1 give the same number.
    for (int ordinal : {8, 9, 10, 100, 254, 255})
        EXPECT_EQ(forwardWith(static_cast<Wgt>(ordinal), input), rectangle) << ordinal;
}

TEST(FastFourierWindow, ZeroUserWeightsClearEveryLine)
{
    TFastFourier fft;
    fftest::load(fft, fftest::randomValues(2 * 64, 9));
    for (double& weight : fft.UserWindow())
        weight = 0.0;
    fft.SetWeightingWindow(Wgt::fwUserDef);
    fft.RunForward();
    // Negative inputs times zero give -0.0, which EXPECT_EQ accepts as equal to 0.0.
    for (double value : fft.PointData())
        EXPECT_EQ(value, 0.0);
}

TEST(FastFourierWindow, UserWeightsMultiplyTheirOwnPoint)
{
    TFastFourier fft;
    // With one point the transform changes nothing, so the products 3 * 0.5 and -5 * 0.5 can be
    // read directly, and both are exact in binary.
    fft.SetSpectrumSize(1);
    setPoint(fft, 0, 3.0, -5.0);
    fft.UserWindow()[0] = 0.5;
    fft.SetWeightingWindow(Wgt::fwUserDef);
    fft.RunForward();
    EXPECT_EQ(fftest::contents(fft), (std::vector<double>{1.5, -2.5}));
}

TEST(FastFourierTransform, RunForwardKeepsSizeWindowAndUserWeights)
{
    TFastFourier fft;
    fftest::load(fft, fftest::randomValues(2 * 32, 4));
    // Written after load, because setting the size puts the weights back to 1.
    fft.UserWindow()[7] = 0.25;
    fft.SetWeightingWindow(Wgt::fwUserDef);
    // This has to be a copy: UserWindow gives access to the component's own weights, so a view
    // kept from before the run would be compared with itself.
    const std::vector<double> weights(fft.UserWindow().begin(), fft.UserWindow().end());
    fft.RunForward();
    EXPECT_EQ(fft.SpectrumSize(), 32);
    EXPECT_EQ(fft.WeightingWindow(), Wgt::fwUserDef);
    EXPECT_EQ(std::vector<double>(fft.UserWindow().begin(), fft.UserWindow().end()), weights);
}

} // namespace
