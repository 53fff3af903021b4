// The figures of the designed windows, and the later figures of the engine's
// windows, against the published table of window properties (Harris 1978,
// Table 1) and the flat-tops' published figures (Heinzel, Ruediger and
// Schilling 2002); and every figure that is a plain sum against that sum.
#include "fourier/windowfigures.h"
#include "fourier/windowspec.h"
#include "tests/fourier/printedtable.h"
#include "tests/support/namedcase.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <functional>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

namespace {

using printedtable::expectAsPrinted;

using testsupport::PrintTo;

using fourier::WindowFigures;
using fourier::windowFigures;

constexpr std::size_t kDesignSize = 2048;
constexpr double kNotInTable = std::numeric_limits<double>::quiet_NaN();

std::vector<long double> weightsOf(const char* text, std::size_t n = kDesignSize)
{
    return fourier::windowSpecWeights(fourier::parseWindowSpec(text), n);
}

// A row as printed: levels in whole dB, fall-off in whole dB per octave, the
// rest in hundredths and the overlap correlations in tenths of a percent. As
// in the engine windows' table, one unit of the last printed place is allowed.
struct HarrisRow
{
    const char* name;
    const char* window;
    std::size_t size;
    double highestSideLobe;
    double fallOff;
    double coherentGain;
    double noiseBandwidth;
    double bandwidth3dB;
    double scallopingLoss;
    double worstCaseLoss;
    double bandwidth6dB;
    double overlap75Percent;
    double overlap50Percent;
};

class HarrisTable : public ::testing::TestWithParam<HarrisRow>
{
};

TEST_P(HarrisTable, FiguresMatchThePrintedRowWithinItsResolution)
{
    const HarrisRow& row = GetParam();
    const WindowFigures f = windowFigures(weightsOf(row.window, row.size));
    expectAsPrinted(f.highestSideLobe, row.highestSideLobe, 1.0, "highest side lobe");
    expectAsPrinted(f.sideLobeFallOff, row.fallOff, 1.0, "side-lobe fall-off");
    expectAsPrinted(f.coherentGain, row.coherentGain, 0.01, "coherent gain");
    expectAsPrinted(f.noiseBandwidth, row.noiseBandwidth, 0.01, "noise bandwidth");
    expectAsPrinted(f.bandwidth3dB, row.bandwidth3dB, 0.01, "3 dB bandwidth");
    expectAsPrinted(f.scallopingLoss, row.scallopingLoss, 0.01, "scalloping loss");
    expectAsPrinted(f.worstCaseLoss, row.worstCaseLoss, 0.01, "worst-case loss");
    expectAsPrinted(f.bandwidth6dB, row.bandwidth6dB, 0.01, "6 dB bandwidth");
    expectAsPrinted(100 * f.overlapCorrelation75, row.overlap75Percent, 0.1, "75 % overlap");
    expectAsPrinted(100 * f.overlapCorrelation50, row.overlap50Percent, 0.1, "50 % overlap");
}

constexpr double kNC = kNotInTable;

const HarrisRow kHarrisRows[] = {
    // The engine's windows: the figures its own table already checks are not
    // repeated here.
    {"Rectangle", "Rectangle", kDesignSize, kNC, -6, kNC, kNC, kNC, kNC, 3.92, kNC, 75.0, 50.0},
    {"Triangle", "Triangle", kDesignSize, kNC, -12, kNC, kNC, kNC, kNC, 3.07, kNC, 71.9, 25.0},
    {"Cos2", "Cos2", kDesignSize, kNC, -18, kNC, kNC, kNC, kNC, 3.18, kNC, 65.9, 16.7},
    // The engine's Hamming (25/46, 21/46) against the row of 0.54/0.46: the
    // overlaps differ with the coefficients (71.05 and 23.92 %), see
    // FigureDefinitions.
    {"Hamming", "Hamming", kDesignSize, kNC, -6, kNC, kNC, kNC, kNC, 3.10, kNC, kNC, kNC},
    // Its far lobes come from the 6e-5 step at the ends and fall at -6 dB per
    // octave only beyond a few hundred lines, which N = 65536 puts inside the
    // measured range (at N = 2048 the slope there is still -4.2).
    {"BlackmanHarris", "Blackman-Harris", 65536, kNC, -6, kNC, kNC, kNC, kNC, 3.85, kNC, 46.0, 3.8},
    {"Tukey25", "tukey:0.25", kDesignSize, -14, -18, 0.88, 1.10, 1.01, 2.96, 3.39, 1.38, 74.1,
     44.4},
    {"Tukey50", "tukey:0.5", kDesignSize, -15, -18, 0.75, 1.22, 1.15, 2.24, 3.11, 1.57, 72.7, 36.4},
    {"Tukey75", "tukey:0.75", kDesignSize, -19, -18, 0.63, 1.36, 1.31, 1.73, 3.07, 1.80, 70.5,
     25.1},
    // The Gaussian rows are those of a narrower window than their definition:
    // for alpha = 3 the printed coherent gain is 0.43, the definition's mean
    // sqrt(2 pi)/6 erf(3/sqrt 2) = 0.417, and every other printed sum and level
    // is off alike (-42/-55/-69 dB printed, -43.3/-56.1/-71.0 defined). Only
    // the fall-off is compared; FigureDefinitions checks the sums.
    {"Gaussian25", "gaussian:2.5", kDesignSize, kNC, -6, kNC, kNC, kNC, kNC, kNC, kNC, kNC, kNC},
    {"Gaussian30", "gaussian:3", kDesignSize, kNC, -6, kNC, kNC, kNC, kNC, kNC, kNC, kNC, kNC},
    {"Gaussian35", "gaussian:3.5", kDesignSize, kNC, -6, kNC, kNC, kNC, kNC, kNC, kNC, kNC, kNC},
    // The Dolph-Chebyshev window's sums depend on N (the impulses at its ends
    // grow with it) and the table does not give its N. At N = 2048 these cells
    // differ beyond the printed place, printed against defined: 25: noise
    // bandwidth 1.39/1.402, scalloping 1.70/1.684, worst case 3.12/3.150,
    // overlaps 69.6/69.05 and 22.3/21.70; 30: scalloping 1.44/1.422, 6 dB
    // width 2.01/2.021, 50 % overlap 16.3/16.05; 35: 1.62/1.634, 1.25/1.232,
    // 3.35/3.365, 60.2/60.09, 11.9/11.80; 40: 1.73/1.743, 1.10/1.087,
    // 3.48/3.500. FigureDefinitions checks them by their definitions.
    {"Chebyshev25", "chebyshev:50", kDesignSize, -50, 0, 0.53, kNC, 1.33, kNC, kNC, 1.85, kNC, kNC},
    {"Chebyshev30", "chebyshev:60", kDesignSize, -60, 0, 0.48, 1.51, 1.44, kNC, 3.23, kNC, 64.7,
     kNC},
    {"Chebyshev35", "chebyshev:70", kDesignSize, -70, 0, 0.45, kNC, 1.55, kNC, kNC, 2.17, kNC, kNC},
    {"Chebyshev40", "chebyshev:80", kDesignSize, -80, 0, 0.42, kNC, 1.65, kNC, kNC, 2.31, 55.9,
     8.7},
    {"Kaiser20", "kaiser:6.283185307179586", kDesignSize, -46, -6, 0.49, 1.50, 1.43, 1.46, 3.20,
     1.99, 65.7, 16.9},
    {"Kaiser25", "kaiser:7.853981633974483", kDesignSize, -57, -6, 0.44, 1.65, 1.57, 1.20, 3.38,
     2.20, 59.5, 11.2},
    {"Kaiser30", "kaiser:9.42477796076938", kDesignSize, -69, -6, 0.40, 1.80, 1.71, 1.02, 3.56,
     2.39, 53.9, 7.4},
    {"Kaiser35", "kaiser:10.995574287564276", kDesignSize, -82, -6, 0.37, 1.93, 1.83, 0.89, 3.74,
     2.57, 48.8, 4.8},
};

INSTANTIATE_TEST_SUITE_P(Harris1978, HarrisTable, ::testing::ValuesIn(kHarrisRows),
                         testsupport::CaseName());

// The flat-tops as published: highest side lobe (dB), normalised noise
// bandwidth and 3 dB width (lines), and the largest amplitude error (dB)
// within half a line of a line.
struct FlatTopRow
{
    const char* name;
    const char* window;
    double highestSideLobe;
    double noiseBandwidth;
    double bandwidth3dB;
    double flatness;
};

class HeinzelTable : public ::testing::TestWithParam<FlatTopRow>
{
};

TEST_P(HeinzelTable, FiguresMatchThePublishedOnes)
{
    const FlatTopRow& row = GetParam();
    const auto weights = weightsOf(row.window);
    const WindowFigures f = windowFigures(weights);
    EXPECT_NEAR(f.highestSideLobe, row.highestSideLobe, 0.05);
    EXPECT_NEAR(f.noiseBandwidth, row.noiseBandwidth, 0.00005);
    // The published widths are at -3.0 dB, not at half power (-3.01 dB), so
    // they are narrower than bandwidth3dB by about 0.003 line; the -3.0 dB
    // crossing is found here by bisection on the response.
    double inside = 0;
    double outside = f.bandwidth6dB / 2;
    for (int i = 0; i < 60; ++i) {
        const double middle = (inside + outside) / 2;
        (20 * std::log10(fourier::windowResponse(weights, middle)) > -3.0 ? inside : outside) =
            middle;
    }
    // The published widths are 0.6 to 1.7e-4 line narrower than that crossing,
    // at N = 2048 as at 65536: two units of their last place are allowed.
    EXPECT_NEAR(inside + outside, row.bandwidth3dB, 0.0002);
    EXPECT_GT(f.bandwidth3dB, inside + outside);
}

TEST_P(HeinzelTable, ResponseStaysWithinThePublishedFlatnessOverHalfALine)
{
    const FlatTopRow& row = GetParam();
    const auto weights = weightsOf(row.window);
    double worst = 0;
    for (int i = 0; i <= 200; ++i) {
        const double level = 20 * std::log10(fourier::windowResponse(weights, i / 400.0));
        if (std::abs(level) > std::abs(worst))
            worst = level;
    }
    // The paper's sign convention for the deviation is not ours; its size is
    // compared, and that it is reached.
    EXPECT_LE(std::abs(worst), std::abs(row.flatness) + 0.00005);
    EXPECT_NEAR(std::abs(worst), std::abs(row.flatness), 0.0001);
}

const FlatTopRow kFlatTops[] = {
    {"HFT70", "hft70", -70.4, 3.4129, 3.3720, -0.0065},
    {"HFT90D", "hft90d", -90.2, 3.8832, 3.8320, -0.0039},
    {"HFT95", "hft95", -95.0, 3.8112, 3.7590, 0.0044},
};

INSTANTIATE_TEST_SUITE_P(Heinzel2002, HeinzelTable, ::testing::ValuesIn(kFlatTops),
                         testsupport::CaseName());

// The figures that are plain sums, computed here directly from the weights:
// the independent check that stands in for any printed cell that disagrees.
struct Definitions
{
    const char* name;
    const char* window;
};

class FigureDefinitions : public ::testing::TestWithParam<Definitions>
{
};

long double overlapSum(const std::vector<long double>& w, std::size_t distance)
{
    long double sum = 0;
    for (std::size_t i = distance; i < w.size(); ++i)
        sum += w[i - distance] * w[i];
    return sum;
}

// |sum w[n] e^(-2 pi i f n / N)| / |sum w[n]| by direct summation.
double directResponse(const std::vector<long double>& w, double offset)
{
    std::complex<long double> sum = 0;
    long double total = 0;
    const long double n = static_cast<long double>(w.size());
    for (std::size_t i = 0; i < w.size(); ++i) {
        const long double angle = -2 * std::numbers::pi_v<long double> * offset * i / n;
        sum += w[i] * std::complex<long double>(std::cos(angle), std::sin(angle));
        total += w[i];
    }
    return double(std::abs(sum) / std::abs(total));
}

TEST_P(FigureDefinitions, SumsAndLossesFollowTheirDefinitions)
{
    const auto w = weightsOf(GetParam().window);
    const WindowFigures f = windowFigures(w);
    long double sum = 0;
    long double squares = 0;
    for (long double x : w) {
        sum += x;
        squares += x * x;
    }
    const double n = double(w.size());
    const double bandwidth = double(w.size() * squares / (sum * sum));
    EXPECT_NEAR(f.coherentGain, double(sum) / n, 1e-12);
    EXPECT_NEAR(f.noiseBandwidth, bandwidth, 1e-12);
    EXPECT_NEAR(f.processingLoss, 10 * std::log10(bandwidth), 1e-12);
    const double scallop = -20 * std::log10(directResponse(w, 0.5));
    EXPECT_NEAR(f.scallopingLoss, scallop, 1e-9);
    EXPECT_NEAR(f.worstCaseLoss, scallop + 10 * std::log10(bandwidth), 1e-9);
    EXPECT_NEAR(f.overlapCorrelation50, double(overlapSum(w, w.size() / 2) / squares), 1e-12);
    EXPECT_NEAR(f.overlapCorrelation75, double(overlapSum(w, w.size() / 4) / squares), 1e-12);
    const double atNull = directResponse(w, f.firstNull);
    EXPECT_LE(atNull, directResponse(w, f.firstNull - 1e-3)) << "first null " << f.firstNull;
    EXPECT_LE(atNull, directResponse(w, f.firstNull + 1e-3)) << "first null " << f.firstNull;
    EXPECT_LT(atNull, directResponse(w, f.firstNull / 2));
}

INSTANTIATE_TEST_SUITE_P(Windows, FigureDefinitions,
                         ::testing::Values(Definitions{"Hamming", "Hamming"},
                                           Definitions{"BlackmanNuttall", "Blackman-Nuttall"},
                                           Definitions{"Kaiser", "kaiser:8.6"},
                                           Definitions{"Chebyshev", "chebyshev:100"},
                                           Definitions{"Tukey", "tukey:0.5"},
                                           Definitions{"Gaussian", "gaussian:3"},
                                           Definitions{"HFT90D", "hft90d"}),
                         testsupport::CaseName());

// Nulls known in closed form: the rectangle's at one line, Hann's at two, a
// Kaiser window's at sqrt(1 + (beta / pi)^2) lines (for large N), and the
// flat-tops' at 4 and 5 lines (their cosine sums have as many terms).
TEST(DesignFigures, FirstNullsWhereTheyAreKnown)
{
    const struct
    {
        const char* window;
        double null;
        double tolerance;
    } cases[] = {{"Rectangle", 1.0, 1e-7},
                 {"Cos2", 2.0, 1e-7},
                 {"kaiser:8.6", std::sqrt(1 + std::pow(8.6 / std::numbers::pi, 2)), 1e-3},
                 {"hft70", 4.0, 1e-7},
                 {"hft95", 5.0, 1e-7}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.window);
        EXPECT_NEAR(windowFigures(weightsOf(c.window)).firstNull, c.null, c.tolerance);
    }
}

// The design is the Chebyshev polynomial T_M(x0 cos(w / 2)) of order
// M = N - 2 (a zero weight appended changes no response), so its first null
// lies where x0 cos(w / 2) = cos(pi / (2 M)), w = 2 pi f / N. At high
// attenuation the first side lobe is narrower than the figures' sampling
// grid (0.025 line at N = 8 and 200 dB), which must not mistake the second
// null for the first; at N = 4 the first null lies within 1.3e-5 line of
// N/2, where its side lobe peaks.
struct ChebyshevNullCase
{
    const char* name;
    std::size_t size;
    double level;
};

class ChebyshevFirstNull : public ::testing::TestWithParam<ChebyshevNullCase>
{
};

// x0 = cosh(acosh(10^(level/20)) / M), as the design chooses it.
long double analyticFirstNull(std::size_t n, double level)
{
    const long double m = static_cast<long double>(n - 2);
    const long double x0 = std::cosh(std::acosh(std::pow(10.0L, level / 20.0L)) / m);
    const long double pi = std::numbers::pi_v<long double>;
    const long double w = 2 * std::acos(std::cos(pi / (2 * m)) / x0);
    return w * static_cast<long double>(n) / (2 * pi);
}

TEST_P(ChebyshevFirstNull, IsTheAnalyticOne)
{
    const ChebyshevNullCase& c = GetParam();
    const std::string text = "chebyshev:" + std::to_string(int(c.level));
    const WindowFigures f = windowFigures(weightsOf(text.c_str(), c.size));
    EXPECT_NEAR(f.firstNull, double(analyticFirstNull(c.size, c.level)), 1e-6);
    // Beyond the null every lobe is at the design level.
    EXPECT_NEAR(f.highestSideLobe, -c.level, 0.01);
}

INSTANTIATE_TEST_SUITE_P(
    SizesAndLevels, ChebyshevFirstNull,
    ::testing::Values(
        ChebyshevNullCase{"N4at20", 4, 20}, ChebyshevNullCase{"N4at50", 4, 50},
        ChebyshevNullCase{"N4at120", 4, 120}, ChebyshevNullCase{"N4at200", 4, 200},
        ChebyshevNullCase{"N8at60", 8, 60}, ChebyshevNullCase{"N8at120", 8, 120},
        ChebyshevNullCase{"N8at150", 8, 150}, ChebyshevNullCase{"N8at180", 8, 180},
        ChebyshevNullCase{"N8at200", 8, 200}, ChebyshevNullCase{"N16at100", 16, 100},
        ChebyshevNullCase{"N16at200", 16, 200}, ChebyshevNullCase{"N128at150", 128, 150},
        ChebyshevNullCase{"N128at200", 128, 200}, ChebyshevNullCase{"N2048at40", 2048, 40},
        ChebyshevNullCase{"N2048at100", 2048, 100}, ChebyshevNullCase{"N2048at150", 2048, 150},
        ChebyshevNullCase{"N2048at160", 2048, 160}, ChebyshevNullCase{"N2048at200", 2048, 200}),
    testsupport::CaseName());

} // namespace
