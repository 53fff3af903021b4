// The designed windows: their identities with simpler windows, the
// Dolph-Chebyshev window's equal ripple (checked on FFTW's long-double
// transform, independent of our own), and finite weights and figures without a
// floating-point fault at the extremes of every parameter and size.
#include "exactmath/faultflags.h"
#include "fourier/designwindows.h"
#include "fourier/windowfigures.h"
#include "fourier/windowspec.h"

#include <fftw3.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cfenv>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

std::vector<long double> designedWeights(const std::string& text, std::size_t n)
{
    return fourier::windowSpecWeights(fourier::parseWindowSpec(text), n);
}

TEST(DesignWindows, KaiserAtZeroAndTukeyAtZeroAreTheRectangle)
{
    for (std::size_t n : {2u, 5u, 8u, 2048u}) {
        SCOPED_TRACE(n);
        EXPECT_EQ(fourier::kaiserWindow(n, 0), std::vector<long double>(n, 1.0L));
        EXPECT_EQ(fourier::tukeyWindow(n, 0), std::vector<long double>(n, 1.0L));
    }
}

TEST(DesignWindows, TukeyAtOneIsTheEnginesCos2)
{
    for (std::size_t n : {4u, 8u, 2048u, 65536u}) {
        SCOPED_TRACE(n);
        const auto tukey = designedWeights("tukey:1", n);
        const auto cos2 = designedWeights("Cos2", n);
        for (std::size_t i = 0; i < n; ++i)
            ASSERT_NEAR(tukey[i], cos2[i], 4 * std::numeric_limits<long double>::epsilon()) << i;
    }
}

// Every design peaks at 1 in the middle (point N/2 counting from 1) and is
// symmetric about it, the last point standing for both ends.
TEST(DesignWindows, PeakAtTheCentreAndSymmetric)
{
    for (const char* text : {"kaiser:8.6", "chebyshev:100", "tukey:0.5", "gaussian:3", "hft95"}) {
        SCOPED_TRACE(text);
        const std::size_t n = 2048;
        const auto w = designedWeights(text, n);
        EXPECT_EQ(w[n / 2 - 1], 1.0L);
        for (std::size_t m = 1; m < n / 2; ++m)
            ASSERT_NEAR(w[n / 2 - 1 - m], w[n / 2 - 1 + m], 1e-15L) << m;
    }
}

// |W| on a grid of 64 points per line, from FFTW's long-double transform: the
// first side lobes of a high-level design are only a quarter of a line wide.
std::vector<long double> fineResponse(const std::vector<long double>& w)
{
    const std::size_t size = 64 * w.size();
    fftwl_complex* data = fftwl_alloc_complex(size);
    fftwl_plan plan = fftwl_plan_dft_1d(int(size), data, data, FFTW_FORWARD, FFTW_ESTIMATE);
    std::fill(&data[0][0], &data[0][0] + 2 * size, 0.0L);
    for (std::size_t i = 0; i < w.size(); ++i)
        data[i][0] = w[i];
    fftwl_execute(plan);
    std::vector<long double> magnitude(size / 2 + 1);
    for (std::size_t j = 0; j < magnitude.size(); ++j)
        magnitude[j] = std::hypot(data[j][0], data[j][1]) / std::abs(data[0][0]);
    fftwl_destroy_plan(plan);
    fftwl_free(data);
    return magnitude;
}

// Every side lobe's peak within 0.1 dB of the design level.
TEST(DesignWindows, ChebyshevSideLobesAllAtTheDesignLevel)
{
    for (double level : {50.0, 100.0, 150.0}) {
        SCOPED_TRACE(level);
        const auto r = fineResponse(fourier::chebyshevWindow(2048, level));
        std::size_t j = 1;
        while (j + 1 < r.size() && !(r[j] <= r[j - 1] && r[j] <= r[j + 1]))
            ++j;
        int lobes = 0;
        for (++j; j + 1 < r.size(); ++j) {
            if (r[j] < r[j - 1] || r[j] < r[j + 1])
                continue;
            // The parabola through the three samples in dB places the peak.
            const double below = double(20 * std::log10(r[j - 1]));
            const double at = double(20 * std::log10(r[j]));
            const double above = double(20 * std::log10(r[j + 1]));
            const double curvature = below - 2 * at + above;
            const double db = at - (below - above) * (below - above) / (8 * curvature);
            ASSERT_LE(db, -level + 0.1) << "lobe at " << j / 64.0 << " lines";
            ASSERT_GE(db, -level - 0.1) << "lobe at " << j / 64.0 << " lines";
            ++lobes;
        }
        EXPECT_GT(lobes, 1000);
    }
}

// Flat-tops by their published coefficients: the centre weight is the sum of
// the coefficients over itself, and the ends the alternating sum over it.
TEST(DesignWindows, FlatTopsFollowTheirCoefficients)
{
    const struct
    {
        fourier::FlatTop which;
        long double alternating;
        long double total;
    } cases[] = {
        {fourier::FlatTop::hft70, 1 - 1.90796L + 1.07349L - 0.18199L,
         1 + 1.90796L + 1.07349L + 0.18199L},
        {fourier::FlatTop::hft90d, 1 - 1.942604L + 1.340318L - 0.440811L + 0.043097L,
         1 + 1.942604L + 1.340318L + 0.440811L + 0.043097L},
        {fourier::FlatTop::hft95, 1 - 1.9383379L + 1.3045202L - 0.4028270L + 0.0350665L,
         1 + 1.9383379L + 1.3045202L + 0.4028270L + 0.0350665L},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.which));
        const auto w = fourier::flatTopWindow(1024, c.which);
        EXPECT_NEAR(w[511], 1.0L, 1e-18L);
        EXPECT_NEAR(w[1023], c.alternating / c.total, 1e-18L);
    }
}

// Figures of the extremes are finite, or NaN / -infinity where the header
// says a figure cannot be measured; and nothing raises a fault flag.
void expectMeasurableOrDocumented(const fourier::WindowFigures& f)
{
    for (double finite : {f.coherentGain, f.noiseBandwidth, f.processingLoss,
                          f.overlapCorrelation50, f.overlapCorrelation75})
        EXPECT_TRUE(std::isfinite(finite)) << finite;
    for (double lossOrInfinite : {f.scallopingLoss, f.worstCaseLoss})
        EXPECT_FALSE(std::isnan(lossOrInfinite));
    EXPECT_TRUE(std::isfinite(f.highestSideLobe) || f.highestSideLobe < 0) << f.highestSideLobe;
    for (double nanOrFinite : {f.bandwidth3dB, f.bandwidth6dB, f.sideLobeFallOff, f.firstNull})
        EXPECT_FALSE(std::isinf(nanOrFinite)) << nanOrFinite;
    // Documented NaN: no minimum (highest side lobe -inf) means no null.
    EXPECT_EQ(std::isnan(f.firstNull), std::isinf(f.highestSideLobe));
}

TEST(DesignWindows, ExtremesGiveFiniteWeightsAndFiguresWithoutFaults)
{
    const char* const windows[] = {"kaiser:0",     "kaiser:50",       "kaiser:100",
                                   "chebyshev:20", "chebyshev:200",   "tukey:0",
                                   "tukey:1",      "gaussian:0.5",    "gaussian:20",
                                   "hft70",        "hft90d",          "hft95",
                                   "None",         "Rectangle",       "Triangle",
                                   "Gauss",        "Blackman-Harris", "Blackman-Nuttall"};
    for (std::size_t n : {4u, 5u, 8u, 2048u}) {
        for (const char* text : windows) {
            SCOPED_TRACE(std::string(text) + ", N = " + std::to_string(n));
            std::feclearexcept(exactmath::kFaultFlags);
            const auto w = designedWeights(text, n);
            const auto f = fourier::windowFigures(w);
            EXPECT_EQ(std::fetestexcept(exactmath::kFaultFlags), 0);
            EXPECT_TRUE(
                std::all_of(w.begin(), w.end(), [](long double x) { return std::isfinite(x); }));
            expectMeasurableOrDocumented(f);
        }
    }
}

TEST(DesignWindows, LongExtremesGiveFiniteFiguresWithoutFaults)
{
    for (const char* text : {"kaiser:50", "chebyshev:200", "tukey:0", "tukey:1"}) {
        SCOPED_TRACE(text);
        std::feclearexcept(exactmath::kFaultFlags);
        const auto w = designedWeights(text, 65536);
        const auto f = fourier::windowFigures(w);
        EXPECT_EQ(std::fetestexcept(exactmath::kFaultFlags), 0);
        expectMeasurableOrDocumented(f);
        EXPECT_TRUE(std::isfinite(f.sideLobeFallOff));
    }
}

} // namespace
