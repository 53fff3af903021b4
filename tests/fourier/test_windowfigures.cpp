// Window figures of merit against closed forms and the published table of
// window properties, and the engine's weights against what RunForward applies.
#include "fourier/fastfourier.h"
#include "fourier/windowfigures.h"
#include "tests/fourier/printedtable.h"
#include "tests/fourier/test_fastfourier_util.h"
#include "tests/support/namedcase.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <numbers>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using printedtable::expectAsPrinted;

using testsupport::PrintTo;

using fourier::WindowFigures;
using fourier::windowFigures;

constexpr int kSize = 2048;

// Weights w[n] = f(n / N) for n = 0 .. N-1: the periodic ("DFT-even") form in
// which the published table gives its windows.
std::vector<long double> periodic(int size, const std::function<long double(long double)>& f)
{
    std::vector<long double> weights(static_cast<std::size_t>(size));
    for (int n = 0; n < size; ++n)
        weights[std::size_t(n)] = f(static_cast<long double>(n) / size);
    return weights;
}

// Sum of cosine terms a0 - a1 cos(2 pi x) + a2 cos(4 pi x) - a3 cos(6 pi x).
std::function<long double(long double)> cosineSum(std::vector<long double> a)
{
    return [a](long double x) {
        long double sum = 0.0L;
        for (std::size_t k = 0; k < a.size(); ++k)
            sum += (k % 2 ? -a[k] : a[k]) * std::cos(2 * std::numbers::pi_v<long double> * k * x);
        return sum;
    };
}

long double triangle(long double x)
{
    return 1 - std::abs(2 * x - 1);
}

std::vector<long double> engineWeights(TFastFourierWgtWin window, int size = kSize)
{
    TFastFourier fft;
    fft.SetSpectrumSize(size);
    return fft.WindowWeights(window);
}

constexpr double kNotCompared = std::numeric_limits<double>::quiet_NaN();

// A row of the table (Harris 1978, Table 1) as printed, for weights that
// follow that row's definition. Entries that disagree with their own
// definition by more than the table's resolution are kNotCompared; the
// comment at the row gives the printed and the defined value.
struct TableRow
{
    const char* name;
    std::function<std::vector<long double>()> weights;
    double highestSideLobe;
    double coherentGain;
    double noiseBandwidth;
    double bandwidth3dB;
    double scallopingLoss;
    double bandwidth6dB;
};

// The table prints side lobes in whole dB and the rest in hundredths, but its
// values are not always the nearest rounding (the Hann side lobe, -31.47 dB,
// is printed -32; the triangle's 6 dB width, 1.772, is printed 1.78): one
// unit of the last printed place is allowed.
class PublishedTable : public ::testing::TestWithParam<TableRow>
{
};

TEST_P(PublishedTable, FiguresMatchThePrintedRowWithinItsResolution)
{
    const TableRow& row = GetParam();
    const WindowFigures f = windowFigures(row.weights());
    expectAsPrinted(f.highestSideLobe, row.highestSideLobe, 1.0, "highest side lobe");
    expectAsPrinted(f.coherentGain, row.coherentGain, 0.01, "coherent gain");
    expectAsPrinted(f.noiseBandwidth, row.noiseBandwidth, 0.01, "noise bandwidth");
    expectAsPrinted(f.bandwidth3dB, row.bandwidth3dB, 0.01, "3 dB bandwidth");
    expectAsPrinted(f.scallopingLoss, row.scallopingLoss, 0.01, "scalloping loss");
    expectAsPrinted(f.bandwidth6dB, row.bandwidth6dB, 0.01, "6 dB bandwidth");
}

const auto kBlackmanHarris = cosineSum({0.35875L, 0.48829L, 0.14128L, 0.01168L});

const TableRow kTable[] = {
    {"Rectangle", [] { return periodic(kSize, [](long double) { return 1.0L; }); }, -13, 1.00, 1.00,
     0.89, 3.92, 1.21},
    {"Triangle", [] { return periodic(kSize, triangle); }, -27, 0.50, 1.33, 1.28, 1.82, 1.78},
    {"Hann",
     [] {
         return periodic(kSize, cosineSum({0.5L, 0.5L}));
     },
     -32, 0.50, 1.50, 1.44, 1.42, 2.00},
    // Scalloping loss printed 1.78; the definition gives 1.75
    // (0.54 s(1/2) + 0.23 (s(1/2) + s(3/2)) = 0.817 of 0.54, s = sinc).
    {"Hamming",
     [] {
         return periodic(kSize, cosineSum({0.54L, 0.46L}));
     },
     -43, 0.54, 1.36, 1.30, kNotCompared, 1.81},
    // Widths printed 1.68 and 2.35; the definition gives 1.64 and 2.30 (by
    // hand: the sinc sum at 0.82 line is 0.708 of its peak, -3.0 dB).
    {"Blackman",
     [] {
         return periodic(kSize, cosineSum({0.42L, 0.50L, 0.08L}));
     },
     -58, 0.42, 1.73, kNotCompared, 1.10, kNotCompared},
    // 6 dB width printed 2.72; the definition gives 2.67.
    {"BlackmanHarris92dB", [] { return periodic(kSize, kBlackmanHarris); }, -92, 0.36, 2.00, 1.90,
     0.83, kNotCompared},
    // The engine's windows whose definition is a row's: Cos2 is the Hann
    // window and Blackman-Harris the 92 dB one, both centred on point N/2,
    // which changes only the phase of the response.
    {"EngineCos2", [] { return engineWeights(TFastFourierWgtWin::fwCos2); }, -32, 0.50, 1.50, 1.44,
     1.42, 2.00},
    {"EngineBlackmanHarris", [] { return engineWeights(TFastFourierWgtWin::fwBlkmHarris); }, -92,
     0.36, 2.00, 1.90, 0.83, kNotCompared},
    // The engine's triangle peaks at two points (2p/N for p = 1 .. N/2 from
    // either end), which moves every figure by O(1/N).
    {"EngineTriangle", [] { return engineWeights(TFastFourierWgtWin::fwTriangle); }, -27, 0.50,
     1.33, 1.28, 1.82, 1.78},
    // The engine's Hamming uses 25/46 and 21/46, which cancel the first side
    // lobe, so its highest lies further out at -41.7 dB instead of -43.
    {"EngineHamming", [] { return engineWeights(TFastFourierWgtWin::fwHamming); }, kNotCompared,
     0.54, 1.36, 1.30, kNotCompared, 1.81},
};

INSTANTIATE_TEST_SUITE_P(Harris1978, PublishedTable, ::testing::ValuesIn(kTable),
                         testsupport::CaseName());

// Figures that follow from a window's definition in closed form.
struct ClosedForm
{
    const char* name;
    std::function<std::vector<long double>()> weights;
    WindowFigures expected;
    double tolerance;
};

class ClosedForms : public ::testing::TestWithParam<ClosedForm>
{
};

void expectFigure(double actual, double expected, double tolerance, const char* what)
{
    if (std::isnan(expected))
        return;
    if (std::isinf(expected)) {
        EXPECT_EQ(actual, expected) << what;
    } else {
        EXPECT_NEAR(actual, expected, tolerance) << what;
    }
}

TEST_P(ClosedForms, FiguresMatch)
{
    const ClosedForm& c = GetParam();
    const WindowFigures f = windowFigures(c.weights());
    expectFigure(f.coherentGain, c.expected.coherentGain, c.tolerance, "coherent gain");
    expectFigure(f.noiseBandwidth, c.expected.noiseBandwidth, c.tolerance, "noise bandwidth");
    expectFigure(f.scallopingLoss, c.expected.scallopingLoss, c.tolerance, "scalloping loss");
    expectFigure(f.highestSideLobe, c.expected.highestSideLobe, c.tolerance, "side lobe");
    expectFigure(f.bandwidth3dB, c.expected.bandwidth3dB, c.tolerance, "3 dB width");
    expectFigure(f.bandwidth6dB, c.expected.bandwidth6dB, c.tolerance, "6 dB width");
}

// Periodic cosine sums: the mean weight is a0, and the mean square is
// a0^2 + (a1^2 + a2^2 + ...) / 2.
ClosedForm cosineSumForm(const char* name, TFastFourierWgtWin window, std::vector<double> a)
{
    double squares = 0;
    for (std::size_t k = 1; k < a.size(); ++k)
        squares += a[k] * a[k] / 2;
    return {
        name,
        [window] { return engineWeights(window); },
        {a[0], 1 + squares / (a[0] * a[0]), kNotCompared, kNotCompared, kNotCompared, kNotCompared},
        1e-9};
}

// The engine's Gaussian exp(-(3x)^2 / 2) on x in -1 .. 1: mean weight
// sqrt(2 pi)/6 erf(3/sqrt 2), mean square sqrt(pi)/6 erf(3); sampled at 2048
// points the sums are within 1e-5 of the integrals.
ClosedForm gaussianForm()
{
    const double mean = std::sqrt(2 * std::numbers::pi) / 6 * std::erf(3 / std::sqrt(2.0));
    const double meanSquare = std::sqrt(std::numbers::pi) / 6 * std::erf(3.0);
    return {
        "EngineGauss",
        [] { return engineWeights(TFastFourierWgtWin::fwGauss); },
        {mean, meanSquare / (mean * mean), kNotCompared, kNotCompared, kNotCompared, kNotCompared},
        1e-4};
}

// The engine's triangle: weights 2p/N twice each for p = 1 .. N/2.
ClosedForm triangleForm()
{
    const double half = kSize / 2.0;
    const double sum = 2 * (2.0 / kSize) * half * (half + 1) / 2;
    const double squares = 2 * (4.0 / kSize / kSize) * half * (half + 1) * (2 * half + 1) / 6;
    return {"EngineTriangle",
            [] { return engineWeights(TFastFourierWgtWin::fwTriangle); },
            {sum / kSize, kSize * squares / (sum * sum), kNotCompared, kNotCompared, kNotCompared,
             kNotCompared},
            1e-9};
}

// Two unit weights: |W(f)| / |W(0)| = |cos(pi f / 2)|, no minimum before N/2.
const ClosedForm kTwoPointRectangle{"TwoPointRectangle",
                                    [] {
                                        return std::vector<long double>{1.0L, 1.0L};
                                    },
                                    {1.0, 1.0, 20 * std::log10(std::sqrt(2.0)),
                                     -std::numeric_limits<double>::infinity(), 1.0, 4.0 / 3.0},
                                    1e-9};

// N unit weights: the Dirichlet kernel, |W(1/2)| = 1 / (N sin(pi / 2N)); the
// side lobe (the sinc's 0.21723 at 1.4303 lines) and the widths are those of
// the sinc, to which the kernel is within 1e-6 at this N.
const ClosedForm kRectangle{"Rectangle",
                            [] { return engineWeights(TFastFourierWgtWin::fwRectangle); },
                            {1.0, 1.0,
                             20 * std::log10(kSize* std::sin(std::numbers::pi / (2 * kSize))),
                             -13.2614, 0.8859, 1.2067},
                            5e-4};

// Hann: at one line off the response is exactly half the peak.
const ClosedForm kHann{"EngineCos2",
                       [] { return engineWeights(TFastFourierWgtWin::fwCos2); },
                       {0.5, 1.5, kNotCompared, kNotCompared, kNotCompared, 2.0},
                       1e-9};

INSTANTIATE_TEST_SUITE_P(
    Windows, ClosedForms,
    ::testing::Values(kRectangle, kTwoPointRectangle, kHann, triangleForm(), gaussianForm(),
                      cosineSumForm("EngineHamming", TFastFourierWgtWin::fwHamming,
                                    {0.543478261, 0.456521739}),
                      cosineSumForm("EngineBlackman", TFastFourierWgtWin::fwBlackman,
                                    {0.42659, 0.49656, 0.076848}),
                      cosineSumForm("EngineBlackmanHarris", TFastFourierWgtWin::fwBlkmHarris,
                                    {0.35875, 0.48829, 0.14128, 0.01168}),
                      cosineSumForm("EngineBlackmanNuttall", TFastFourierWgtWin::fwBlkmNuttall,
                                    {0.3635819, 0.4891775, 0.1365995, 0.0106411})),
    testsupport::CaseName());

// Side lobes published after the table: the exact Blackman's -68.24 dB
// (the table misprints -51) and the Blackman-Nuttall's -98.17 dB, whose
// coefficients the engine rounds to seven places.
TEST(WindowFigures, SideLobesOfTheEngineBlackmanWindows)
{
    EXPECT_NEAR(windowFigures(engineWeights(TFastFourierWgtWin::fwBlackman)).highestSideLobe,
                -68.24, 0.01);
    EXPECT_NEAR(windowFigures(engineWeights(TFastFourierWgtWin::fwBlkmNuttall)).highestSideLobe,
                -98.17, 0.02);
}

TEST(WindowFigures, ResponseIsOneAtTheLineAndZeroOnTheRectanglesNulls)
{
    const auto ones = engineWeights(TFastFourierWgtWin::fwRectangle, 64);
    EXPECT_DOUBLE_EQ(fourier::windowResponse(ones, 0.0), 1.0);
    for (double null : {1.0, 2.0, 17.0})
        EXPECT_NEAR(fourier::windowResponse(ones, null), 0.0, 1e-15) << null;
    EXPECT_NEAR(fourier::windowResponse(ones, 0.5), 1 / (64 * std::sin(std::numbers::pi / 128)),
                1e-15);
}

// Many offsets at once are each offset alone, to the bit, for windows whose
// sums differ in every bit.
TEST(WindowFigures, ResponsesAtManyOffsetsAreEachResponseAlone)
{
    std::vector<double> offsets;
    for (int j = 0; j <= 700; ++j)
        offsets.push_back(j / 512.0 - 0.1);
    for (const auto window : {TFastFourierWgtWin::fwHamming, TFastFourierWgtWin::fwBlkmHarris,
                              TFastFourierWgtWin::fwGauss}) {
        const auto weights = engineWeights(window, 2048);
        std::vector<double> responses(offsets.size());
        fourier::windowResponses(weights, offsets, responses);
        for (std::size_t i = 0; i < offsets.size(); ++i) {
            const double alone = fourier::windowResponse(weights, offsets[i]);
            ASSERT_EQ(std::memcmp(&responses[i], &alone, sizeof alone), 0)
                << "window " << int(window) << ", offset " << offsets[i];
        }
    }
}

// The coherent gain alone is the figures' own, and refused where they are.
TEST(WindowFigures, CoherentGainAloneIsTheFiguresOwn)
{
    for (int window = 0; window <= 7; ++window) {
        const auto weights = engineWeights(TFastFourierWgtWin(window), 2048);
        const double alone = fourier::windowCoherentGain(weights);
        const double figure = fourier::windowFigures(weights).coherentGain;
        EXPECT_EQ(std::memcmp(&alone, &figure, sizeof alone), 0) << "window " << window;
    }
    for (const std::vector<long double>& refused :
         {std::vector<long double>{}, std::vector<long double>{1.0L, -1.0L},
          std::vector<long double>{std::numeric_limits<long double>::infinity(), 1.0L}})
        EXPECT_THROW(fourier::windowCoherentGain(refused), std::invalid_argument);
}

TEST(WindowFigures, WeightsWithoutFiguresAreRefused)
{
    const long double nan = std::numeric_limits<long double>::quiet_NaN();
    const long double inf = std::numeric_limits<long double>::infinity();
    const std::vector<std::vector<long double>> refused{
        {},
        {nan, 1.0L},
        {1.0L, inf},
        {0.0L, 0.0L},
        {1.0L, -1.0L},
        std::vector<long double>(fourier::kMaxFigureWeights + 1, 1.0L)};
    for (const auto& weights : refused)
        EXPECT_THROW(windowFigures(weights), std::invalid_argument) << weights.size();
}

// Scaling the weights changes no figure but the coherent gain, even where
// the sums of the weights themselves come near the largest double.
TEST(WindowFigures, ScaledWeightsGiveTheSameShapeFigures)
{
    const auto hann = engineWeights(TFastFourierWgtWin::fwCos2);
    const WindowFigures unit = windowFigures(hann);
    for (long double scale : {1e-300L, 1e300L, -3.0L}) {
        std::vector<long double> scaled(hann);
        for (long double& w : scaled)
            w *= scale;
        const WindowFigures f = windowFigures(scaled);
        EXPECT_NEAR(f.coherentGain, double(0.5L * scale), std::abs(double(scale)) * 1e-12);
        EXPECT_NEAR(f.noiseBandwidth, unit.noiseBandwidth, 1e-12);
        EXPECT_NEAR(f.scallopingLoss, unit.scallopingLoss, 1e-9);
        EXPECT_NEAR(f.highestSideLobe, unit.highestSideLobe, 1e-6);
        EXPECT_NEAR(f.bandwidth3dB, unit.bandwidth3dB, 1e-9);
        EXPECT_NEAR(f.bandwidth6dB, unit.bandwidth6dB, 1e-9);
    }
}

// RunForward on random points, and the same points multiplied by the
// reported weights in long double, rounded once, then transformed: the two
// agree to the bit only if every weight is the one RunForward used.
struct WeightCase
{
    int window;
    int size;
};

void PrintTo(const WeightCase& c, std::ostream* os)
{
    *os << "window " << c.window << ", N = " << c.size;
}

class ReportedWeights : public ::testing::TestWithParam<WeightCase>
{
};

TEST_P(ReportedWeights, AreBitIdenticalToTheWeightsRunForwardApplies)
{
    const auto [window, size] = GetParam();
    const auto points = fftest::randomValues(2 * std::size_t(size), 7u + unsigned(window));
    TFastFourier applied;
    fftest::load(applied, points);
    for (int p = 0; p < size; ++p)
        applied.UserWindow()[p] = 0.5 + 0.001 * p;
    applied.SetWeightingWindow(TFastFourierWgtWin(window));
    const std::vector<long double> weights = applied.WindowWeights(applied.WeightingWindow());
    ASSERT_EQ(fftest::contents(applied), points) << "the weights must not touch the points";
    applied.RunForward();

    std::vector<double> weighted(points.size());
    for (std::size_t i = 0; i < weighted.size(); ++i)
        weighted[i] = double(weights[i / 2] * points[i]);
    TFastFourier expected;
    fftest::load(expected, weighted);
    expected.ComplexFFT(+1);
    EXPECT_EQ(std::memcmp(applied.PointData().data(), expected.PointData().data(),
                          weighted.size() * sizeof(double)),
              0);
}

INSTANTIATE_TEST_SUITE_P(
    WindowsAndSizes, ReportedWeights,
    ::testing::Values(WeightCase{0, 2048}, WeightCase{1, 2048}, WeightCase{2, 2048},
                      WeightCase{3, 2048}, WeightCase{4, 2048}, WeightCase{5, 2048},
                      WeightCase{6, 2048}, WeightCase{7, 2048}, WeightCase{8, 2048},
                      WeightCase{9, 2048}, WeightCase{255, 2048}, WeightCase{2, 1},
                      WeightCase{6, 2}, WeightCase{1, 4}, WeightCase{7, 65536}),
    [](const auto& row) {
        return "Window" + std::to_string(row.param.window) + "_N" + std::to_string(row.param.size);
    });

TEST(ReportedWeights, KeepExtendedPrecisionAndNameTheUnweightedCases)
{
    TFastFourier fft;
    fft.SetSpectrumSize(kSize);
    const auto cos2 = fft.WindowWeights(TFastFourierWgtWin::fwCos2);
    const auto beyondDouble = std::count_if(cos2.begin(), cos2.end(), [](long double w) {
        return static_cast<long double>(static_cast<double>(w)) != w;
    });
    EXPECT_GT(beyondDouble, kSize / 2);
    for (int window : {0, 9, 128, 255}) {
        const auto weights = fft.WindowWeights(TFastFourierWgtWin(window));
        EXPECT_EQ(std::count(weights.begin(), weights.end(), 1.0L), kSize) << window;
    }
    fft.UserWindow()[5] = -2.5;
    const auto user = fft.WindowWeights(TFastFourierWgtWin::fwUserDef);
    EXPECT_EQ(user[5], -2.5L);
    EXPECT_EQ(std::count(user.begin(), user.end(), 1.0L), kSize - 1);
}

} // namespace
