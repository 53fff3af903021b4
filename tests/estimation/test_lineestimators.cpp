// The estimator family on lone tones synthesised here: without noise against
// the precision each header states, in white Gaussian noise against the
// Cramér–Rao bound, and on spectra that offer nothing to measure.
#include "benchcore/windowedtransform.h"
#include "estimation/estimatorkind.h"
#include "estimation/lineestimator.h"
#include "estimation/lobefitestimator.h"
#include "estimation/threelineestimators.h"
#include "fourier/windowspec.h"
#include "tests/support/namedcase.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <complex>
#include <map>
#include <numbers>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using testsupport::PrintTo;

constexpr int kLoneToneSize = 2048;

// An engine of size points set to window (text form) with the estimators'
// shared data.
struct Bench
{
    explicit Bench(std::string_view window, int size = kLoneToneSize)
    {
        fft.SetSpectrumSize(size);
        const AppliedWindow applied =
            windowedtransform::appliedWindow(fourier::parseWindowSpec(window), std::size_t(size));
        windowedtransform::applyWindow(fft, applied);
        std::vector<long double> weights = fft.WindowWeights(applied.ordinal);
        auto tone = std::make_shared<ToneEstimator>(weights);
        shared = lineestimator::window(std::move(weights), applied.ordinal, std::move(tone));
    }

    // A cos(2 pi line n / N + phase) + sigma * Gaussian noise, transformed.
    void load(double line, double amplitude, double phase, double sigma = 0,
              std::mt19937_64* random = nullptr)
    {
        const int N = fft.SpectrumSize();
        std::vector<double> samples(std::size_t(N), 0.0);
        std::normal_distribution<double> gauss(0.0, 1.0);
        for (int n = 0; n < N; ++n) {
            const long double angle = 2 * std::numbers::pi_v<long double> * line * n / N + phase;
            samples[std::size_t(n)] = double(amplitude * std::cos(angle));
            if (random)
                samples[std::size_t(n)] += sigma * gauss(*random);
        }
        windowedtransform::transformSamples(fft, samples);
    }

    TFastFourier fft;
    EstimatorWindow shared;
};

// ---------------------------------------------------------------- names

TEST(EstimatorNames, EveryNameParsesBackAndListsInTableOrder)
{
    std::string listed;
    for (const EstimatorKind kind : kEstimatorKinds) {
        EXPECT_EQ(estimatorkind::parse(estimatorkind::name(kind)), kind);
        listed += (listed.empty() ? "" : ",") + std::string(estimatorkind::name(kind));
    }
    EXPECT_EQ(listed, "ratio,dtft-peak,quinn2,candan,jacobsen,parabolic,lobe-fit");
    EXPECT_EQ(estimatorkind::parseList("all").size(), kEstimatorKinds.size());
    EXPECT_EQ(estimatorkind::parseList("lobe-fit,ratio,lobe-fit"),
              (std::vector{EstimatorKind::lobeFit, EstimatorKind::ratio}));
}

TEST(EstimatorNames, AnUnknownNameIsNamedWithTheAcceptedOnes)
{
    for (const std::string_view bad : {"Ratio", "ratio,", "ratio,quinn", "", "dtft peak"}) {
        try {
            estimatorkind::parseList(bad);
            ADD_FAILURE() << "accepted \"" << bad << "\"";
        } catch (const std::invalid_argument& e) {
            EXPECT_NE(std::string(e.what()).find("Unknown estimator"), std::string::npos);
            EXPECT_NE(std::string(e.what()).find("ratio, dtft-peak, quinn2"), std::string::npos);
        }
    }
}

// ------------------------------------------------------------ noise free

// The precision each estimator's header states for a lone noise-free real
// tone at line 100 + offset of 2048, per window (line error in lines,
// amplitude error relative). A real tone's mirror at -f is in every
// spectrum: through the rectangle's sidelobes it alone moves the ratio,
// dtft-peak and quinn2 by about 1e-3 line at line 100.
struct NoiseFree
{
    const char* name;
    EstimatorKind kind;
    const char* window;
    double lineTolerance;
    double amplitudeTolerance;
};

class EstimatorWithoutNoise : public testing::TestWithParam<NoiseFree>
{
};

TEST_P(EstimatorWithoutNoise, LoneToneIsWithinTheStatedPrecision)
{
    const NoiseFree row = GetParam();
    Bench bench(row.window);
    const auto estimator = lineestimator::make(row.kind, bench.shared);
    for (const double offset : {0.0, 0.1, 0.25, 0.4, 0.5, -0.1, -0.4}) {
        const double line = 100 + offset;
        bench.load(line, 1.0, 0.7);
        const SpectrumLines spectrum(bench.fft);
        const LineEstimate estimate = estimator->estimate(spectrum, line);
        ASSERT_TRUE(estimate.valid())
            << "offset " << offset << ": " << estimatorkind::reason(estimate.reason);
        EXPECT_NEAR(estimate.line, line, row.lineTolerance) << "offset " << offset;
        EXPECT_NEAR(estimate.amplitude, 1.0, row.amplitudeTolerance) << "offset " << offset;
    }
}

using K = EstimatorKind;
INSTANTIATE_TEST_SUITE_P(
    Table, EstimatorWithoutNoise,
    testing::Values(NoiseFree{"ratio_Rectangle", K::ratio, "Rectangle", 1.5e-3, 1e-3},
                    NoiseFree{"ratio_hft95", K::ratio, "hft95", 2e-4, 5e-6},
                    NoiseFree{"dtft_peak_Rectangle", K::dtftPeak, "Rectangle", 2e-3, 2e-3},
                    NoiseFree{"dtft_peak_Hamming", K::dtftPeak, "Hamming", 5e-4, 5e-4},
                    NoiseFree{"dtft_peak_hft95", K::dtftPeak, "hft95", 0.4, 1e-3},
                    NoiseFree{"dtft_peak_kaiser", K::dtftPeak, "kaiser:8.6", 2e-5, 1e-5},
                    NoiseFree{"quinn2_Rectangle", K::quinn2, "Rectangle", 2e-3, 1e-3},
                    NoiseFree{"candan_Rectangle", K::candan, "Rectangle", 1e-5, 3e-3},
                    NoiseFree{"jacobsen_Rectangle", K::jacobsen, "Rectangle", 1e-5, 3e-3},
                    NoiseFree{"jacobsen_Cos2", K::jacobsen, "Cos2", 1e-8, 1e-6},
                    NoiseFree{"jacobsen_Hamming", K::jacobsen, "Hamming", 4e-3, 3e-3},
                    NoiseFree{"jacobsen_Blackman", K::jacobsen, "Blackman", 3e-3, 2e-3},
                    NoiseFree{"jacobsen_Blackman_Harris", K::jacobsen, "Blackman-Harris", 2e-3,
                              1e-3},
                    NoiseFree{"parabolic_Rectangle", K::parabolic, "Rectangle", 0.2, 0.2},
                    NoiseFree{"parabolic_Cos2", K::parabolic, "Cos2", 0.02, 0.01},
                    NoiseFree{"parabolic_Gauss", K::parabolic, "Gauss", 4e-3, 1e-3},
                    NoiseFree{"parabolic_hft95", K::parabolic, "hft95", 0.2, 1e-3},
                    NoiseFree{"lobe_fit_Rectangle", K::lobeFit, "Rectangle", 5e-6, 5e-6},
                    NoiseFree{"lobe_fit_Hamming", K::lobeFit, "Hamming", 1e-6, 1e-6},
                    NoiseFree{"lobe_fit_hft95", K::lobeFit, "hft95", 1e-5, 2e-6},
                    NoiseFree{"lobe_fit_kaiser", K::lobeFit, "kaiser:8.6", 2e-9, 4e-9}),
    testsupport::CaseName());

// Where an estimator is exact, a lone noise-free real tone at a small N is
// placed to 1e-9 line, whatever its offset: a slip in a formula that only
// shows at small N (a sine for a tangent) cannot hide there. Why each row
// is exact:
//   dtft-peak  |Y(f)| of a lone tone peaks at the tone under any window of
//              positive weights; the mirror reaches the peak through the
//              far side lobes only (Kaiser 24: below -190 dB; the Gaussian
//              of alpha 7: its cut weights, e^-24.5).
//   lobe-fit   its model is the tone and its mirror through the window's own
//              kernel.
//   parabolic  ln|W| of a Gaussian kernel is a parabola; the Gaussian window
//              of alpha 8 is cut where its weights are e^-32, and its kernel
//              of about 2.5 lines is Gaussian to that at N = 128.
// Candan's formula is exact for a complex tone under the rectangle, which
// the engine's real samples cannot hold: ThreeLineFormulas checks it.
struct ExactAtSmallSize
{
    const char* name;
    EstimatorKind kind;
    const char* window;
    int size;
};

class EstimatorExactAtSmallSize : public testing::TestWithParam<ExactAtSmallSize>
{
};

TEST_P(EstimatorExactAtSmallSize, PlacesALoneToneToANanoLine)
{
    const ExactAtSmallSize row = GetParam();
    Bench bench(row.window, row.size);
    const auto estimator = lineestimator::make(row.kind, bench.shared);
    for (const double offset : {0.0, 0.1, 0.25, 0.4, 0.5, -0.1, -0.25, -0.4}) {
        const double line = row.size / 4 + offset;
        bench.load(line, 1.0, 0.7);
        const LineEstimate estimate = estimator->estimate(SpectrumLines(bench.fft), line);
        ASSERT_TRUE(estimate.valid())
            << "offset " << offset << ": " << estimatorkind::reason(estimate.reason);
        EXPECT_NEAR(estimate.line, line, 1e-9) << "offset " << offset;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, EstimatorExactAtSmallSize,
    testing::Values(ExactAtSmallSize{"dtft_peak_kaiser24_64", K::dtftPeak, "kaiser:24", 64},
                    ExactAtSmallSize{"dtft_peak_gaussian7_128", K::dtftPeak, "gaussian:7", 128},
                    ExactAtSmallSize{"lobe_fit_kaiser24_64", K::lobeFit, "kaiser:24", 64},
                    ExactAtSmallSize{"lobe_fit_Cos2_64", K::lobeFit, "Cos2", 64},
                    ExactAtSmallSize{"lobe_fit_gaussian6_64", K::lobeFit, "gaussian:6", 64},
                    ExactAtSmallSize{"parabolic_gaussian8_128", K::parabolic, "gaussian:8", 128}),
    testsupport::CaseName());

// Lines k - 1, k, k + 1 of a complex tone e^(2 pi i f n / N) under the
// rectangle, summed in extended precision in the estimators' sign
// convention.
std::array<std::complex<double>, 3> complexToneLines(double f, int k, int N)
{
    std::array<std::complex<double>, 3> lines;
    for (int m = 0; m < 3; ++m) {
        std::complex<long double> sum = 0;
        for (int n = 0; n < N; ++n) {
            const long double turn = 2 * std::numbers::pi_v<long double> *
                                     (static_cast<long double>(f) - (k - 1 + m)) * n / N;
            sum += std::complex<long double>(std::cos(turn), std::sin(turn));
        }
        lines[std::size_t(m)] = std::complex<double>(sum);
    }
    return lines;
}

// Candan's d = (N/pi) atan(tan(pi/N) Re r) is exact for a complex tone under
// the rectangle at every N: the Dirichlet kernel's three lines give
// Re r = tan(pi d/N) / tan(pi/N) exactly, d the tone's offset from line k
// (Candan 2013). The sine in place of the tangent is off by 6e-4 line at
// N = 64.
TEST(ThreeLineFormulas, CandanPlacesAComplexToneUnderTheRectangleExactlyAtAnySize)
{
    for (const int N : {16, 64, 1024}) {
        for (const double offset : {0.1, 0.25, 0.4, 0.5, -0.1, -0.25, -0.4}) {
            const int k = N / 4;
            EXPECT_NEAR(threeline::candan(complexToneLines(k + offset, k, N), N), offset, 1e-9)
                << "N " << N << " offset " << offset;
        }
    }
}

} // namespace

namespace {

// ----------------------------------------------------------- Monte Carlo

// A lone real tone of amplitude 1 at line 100.3 of 2048 in white Gaussian
// noise at eta = A^2 / (2 sigma^2) = 0 dB: each estimator's frequency RMSE
// over the Cramér–Rao bound's square root, 12 / ((2 pi)^2 eta N) lines^2 for
// N >> 1 (Rife & Boorstyn 1974), whatever the window.
constexpr double kMonteCarloLine = 100.3;
constexpr int kMonteCarloDraws = 400;

double rmseOverBound(std::string_view window, const LineEstimator& estimator, Bench& bench)
{
    const double sigma = std::sqrt(0.5);
    const double bound = std::sqrt(12 / (4 * std::numbers::pi * std::numbers::pi * kLoneToneSize));
    std::mt19937_64 random(20240611);
    double sumOfSquares = 0;
    for (int draw = 0; draw < kMonteCarloDraws; ++draw) {
        bench.load(kMonteCarloLine, 1.0, 0.3 + draw, sigma, &random);
        const SpectrumLines spectrum(bench.fft);
        const LineEstimate estimate = estimator.estimate(spectrum, kMonteCarloLine);
        EXPECT_TRUE(estimate.valid()) << window << " draw " << draw;
        const double error = estimate.valid() ? estimate.line - kMonteCarloLine : 1.0;
        sumOfSquares += error * error;
    }
    return std::sqrt(sumOfSquares / kMonteCarloDraws) / bound;
}

TEST(EstimatorInNoise, NoEstimatorBeatsTheBoundAndTheBestComeClose)
{
    std::map<std::string, double> ratios;
    for (const char* window : {"Rectangle", "hft95"}) {
        Bench bench(window);
        for (const EstimatorKind kind : kEstimatorKinds) {
            const auto estimator = lineestimator::make(kind, bench.shared);
            const double ratio = rmseOverBound(window, *estimator, bench);
            const std::string key = std::string(estimatorkind::name(kind)) + " " + window;
            ratios[key] = ratio;
            // Beyond the Monte Carlo error (about 4 % of the RMSE here).
            EXPECT_GE(ratio, 0.9) << key;
        }
    }
    EXPECT_LE(ratios["dtft-peak Rectangle"], 1.15);
    EXPECT_LE(ratios["quinn2 Rectangle"], 1.3);
    EXPECT_LE(5 * ratios["lobe-fit hft95"], ratios["ratio hft95"]);
}

// dtft-peak's answer is the DTFT's maximum to 1e-9 line: at it, Newton's
// step on d|Y|^2/df = 0, summed here directly in extended precision from
// the weighted samples, is below 1e-9 line.
TEST(EstimatorInNoise, DtftPeakIsTheMaximumToANanoLine)
{
    for (const char* window : {"Rectangle", "Hamming", "kaiser:8.6"}) {
        Bench bench(window);
        const auto estimator = lineestimator::make(EstimatorKind::dtftPeak, bench.shared);
        std::mt19937_64 random(3);
        for (int draw = 0; draw < 20; ++draw) {
            bench.load(kMonteCarloLine, 1.0, 0.1 * draw, std::sqrt(0.5), &random);
            const SpectrumLines spectrum(bench.fft);
            const LineEstimate estimate = estimator->estimate(spectrum, kMonteCarloLine);
            ASSERT_TRUE(estimate.valid());
            const std::span<const double> y = spectrum.weightedSamples();
            std::complex<long double> s0 = 0, s1 = 0, s2 = 0;
            for (std::size_t n = 0; n < y.size(); ++n) {
                const std::complex<long double> term =
                    (long double)(y[n]) * std::polar(1.0L, -2 * std::numbers::pi_v<long double> *
                                                               estimate.line * n / kLoneToneSize);
                s0 += term;
                s1 += (long double)(n)*term;
                s2 += (long double)(n * n) * term;
            }
            const long double c = 2 * std::numbers::pi_v<long double> / kLoneToneSize;
            const std::complex<long double> d1 = std::complex<long double>(0, -c) * s1;
            const std::complex<long double> d2 = -c * c * s2;
            const long double first = 2 * std::real(std::conj(s0) * d1);
            const long double second = 2 * (std::norm(d1) + std::real(std::conj(s0) * d2));
            EXPECT_LT(std::abs(first / second), 1e-9L) << window << " draw " << draw;
            EXPECT_NEAR(estimate.amplitude,
                        2 * std::abs(s0) / (kLoneToneSize * bench.shared.tone->coherentGain()),
                        1e-11);
        }
    }
}

// The sums the sample-reading estimators are made of, from sample 0 and
// about the centre, agree with extended-precision sums far inside what their
// answers need, at lines on and off the grid, near DC and near Nyquist, and
// on lengths that are no multiple of the lanes or blocks they are summed on
// (one odd, so that the centre is a sample).
TEST(EstimatorSums, DtftSumsAgreeWithExtendedPrecision)
{
    std::mt19937_64 random(11);
    std::normal_distribution<double> gauss(0.0, 1.0);
    for (const std::size_t n : {std::size_t(kLoneToneSize), std::size_t(61), std::size_t(250)}) {
        std::vector<double> y(n);
        for (double& value : y)
            value = gauss(random);
        for (const double f : {0.0, 0.37, 100.3, 512.0, double(n) / 2 - 0.61}) {
            // From sample 0 (dtftSums) and about the centre (centredSums).
            std::complex<long double> exact[3] = {}, centred[3] = {};
            long double scale[3] = {}, centredScale[3] = {};
            for (std::size_t i = 0; i < n; ++i) {
                const long double power = (long double)(i);
                const long double x = power - ((long double)(n)-1) / 2;
                const std::complex<long double> term =
                    (long double)(y[i]) *
                    std::polar(1.0L, -2 * std::numbers::pi_v<long double> * f * i / n);
                const std::complex<long double> centredTerm =
                    (long double)(y[i]) *
                    std::polar(1.0L, -2 * std::numbers::pi_v<long double> * f * x / n);
                for (int k = 0; k < 3; ++k) {
                    const long double weight = k == 0 ? 1 : k == 1 ? power : power * power;
                    const long double centredWeight = k == 0 ? 1 : k == 1 ? x : x * x;
                    exact[k] += weight * term;
                    scale[k] += weight * std::abs(y[i]);
                    centred[k] += centredWeight * centredTerm;
                    centredScale[k] += std::abs(centredWeight * y[i]);
                }
            }
            const auto sums = lineestimator::dtftSums(y, f, 3);
            const auto centredSums = lineestimator::centredSums(y, f);
            for (int k = 0; k < 3; ++k) {
                EXPECT_LT(std::abs(std::complex<long double>(sums[std::size_t(k)]) - exact[k]),
                          1e-14L * scale[k])
                    << "n " << n << " f " << f << " k " << k;
                EXPECT_LT(
                    std::abs(std::complex<long double>(centredSums[std::size_t(k)]) - centred[k]),
                    1e-14L * centredScale[k])
                    << "centred, n " << n << " f " << f << " k " << k;
            }
            const auto first = lineestimator::dtftSums(y, f, 1);
            EXPECT_EQ(first[0], sums[0]);
            EXPECT_EQ(first[1], std::complex<double>());
        }
    }
}

// A run of kernel values a whole line apart, and their slopes, folded about
// the window's centre, agree with the kernel and its derivative summed
// directly in extended precision, on an asymmetric and a symmetric window,
// an even and an odd length, at runs on and off the grid and up to Nyquist.
TEST(EstimatorSums, KernelRunAgreesWithExtendedPrecision)
{
    std::mt19937_64 random(13);
    std::uniform_real_distribution<double> uniform(0.0, 1.0);
    for (const std::size_t n : {std::size_t(kLoneToneSize), std::size_t(61)}) {
        std::vector<double> asymmetric(n), symmetric(n);
        for (std::size_t i = 0; i < n; ++i) {
            asymmetric[i] = uniform(random);
            symmetric[i] = 1 - std::abs(2 * double(i) / double(n - 1) - 1);
        }
        for (const std::vector<double>* w : {&asymmetric, &symmetric}) {
            const lineestimator::FoldedKernel folded = lineestimator::foldKernel(*w);
            long double sumOfWeights = 0;
            for (const double v : *w)
                sumOfWeights += std::abs(v);
            for (const double d0 : {0.0, 0.37, 100.3, double(n) / 2 - 9.61}) {
                std::vector<std::complex<double>> run(9), slopes(9), alone(9);
                lineestimator::kernelRun(folded, d0, run, slopes);
                lineestimator::kernelRun(folded, d0, alone);
                for (std::size_t r = 0; r < run.size(); ++r) {
                    const long double c = -2 * std::numbers::pi_v<long double> / n;
                    std::complex<long double> exact = 0, slope = 0;
                    for (std::size_t i = 0; i < n; ++i) {
                        const std::complex<long double> term =
                            (long double)((*w)[i]) * std::polar(1.0L, c * (d0 + double(r)) * i);
                        exact += term;
                        slope += std::complex<long double>(0, c * i) * term;
                    }
                    const std::string where = "n " + std::to_string(n) + " d " +
                                              std::to_string(d0 + double(r)) +
                                              (w == &symmetric ? " symmetric" : " asymmetric");
                    EXPECT_LT(std::abs(std::complex<long double>(run[r]) - exact),
                              2e-14L * sumOfWeights)
                        << where;
                    EXPECT_LT(std::abs(std::complex<long double>(slopes[r]) - slope),
                              1e-13L * sumOfWeights)
                        << where;
                    EXPECT_EQ(alone[r], run[r]) << where;
                }
            }
        }
    }
    const lineestimator::FoldedKernel folded = lineestimator::foldKernel(std::vector<double>(8, 1));
    std::vector<std::complex<double>> run(3), slopes(2);
    EXPECT_THROW(lineestimator::kernelRun(folded, 0.5, run, slopes), std::invalid_argument);
}

// Handing the estimators the weighted samples instead of having them
// recovered from the lines changes their answers only to rounding.
TEST(EstimatorInNoise, HandedSamplesGiveTheRecoveredSamplesAnswers)
{
    for (const char* window : {"Rectangle", "Hamming", "kaiser:8.6"}) {
        Bench bench(window);
        std::mt19937_64 random(5);
        bench.load(kMonteCarloLine, 1.0, 0.2, std::sqrt(0.5), &random);
        const SpectrumLines recovering(bench.fft);
        const std::vector<double> weighted(recovering.weightedSamples().begin(),
                                           recovering.weightedSamples().end());
        const SpectrumLines handed(bench.fft, weighted);
        EXPECT_EQ(handed.weightedSamples().data(), weighted.data());
        for (const EstimatorKind kind : kEstimatorKinds) {
            const auto estimator = lineestimator::make(kind, bench.shared);
            const LineEstimate a = estimator->estimate(recovering, kMonteCarloLine);
            const LineEstimate b = estimator->estimate(handed, kMonteCarloLine);
            ASSERT_TRUE(a.valid() && b.valid()) << window;
            EXPECT_NEAR(a.line, b.line, 1e-9) << window << " " << estimatorkind::name(kind);
            EXPECT_NEAR(a.amplitude, b.amplitude, 1e-11) << window;
        }
    }
    Bench bench("Hamming");
    EXPECT_THROW(SpectrumLines(bench.fft, std::vector<double>(kLoneToneSize / 2)),
                 std::invalid_argument);
}

// The kept ratio estimate is the one asked for: another line or another
// tone is worked out afresh, never taken from the last one asked.
TEST(EstimatorInNoise, KeptToneEstimateIsTheOneAskedFor)
{
    Bench bench("Hamming");
    std::mt19937_64 random(9);
    bench.load(kMonteCarloLine, 1.0, 0.2, std::sqrt(0.5), &random);
    const SpectrumLines spectrum(bench.fft);
    const ToneEstimator other(bench.fft.WindowWeights(TFastFourierWgtWin::fwRectangle));
    for (const double line : {100.3, 100.3, 40.0, 100.3, 99.6}) {
        for (const ToneEstimator* tone : {bench.shared.tone.get(), &other}) {
            const ToneEstimator::Estimate kept = spectrum.toneEstimate(*tone, line);
            const ToneEstimator::Estimate fresh = tone->estimate(bench.fft, line);
            EXPECT_EQ(kept.valid, fresh.valid) << line;
            EXPECT_EQ(kept.line, fresh.line) << line;
            EXPECT_EQ(kept.amplitude, fresh.amplitude) << line;
        }
    }
}

// The kept peak line and its magnitude are the engine's for the line asked:
// another line is looked up afresh, and a magnitude off the kept peak comes
// from the engine.
TEST(EstimatorInNoise, KeptPeakIsTheOneAskedFor)
{
    Bench bench("Hamming");
    std::mt19937_64 random(9);
    bench.load(kMonteCarloLine, 1.0, 0.2, std::sqrt(0.5), &random);
    const SpectrumLines spectrum(bench.fft);
    for (const double line : {100.3, 100.3, 40.0, 100.3, 99.6, -3.0, std::nan(""), 99.6}) {
        const std::optional<int> kept = spectrum.peakLine(line);
        EXPECT_EQ(kept, lineestimator::peakLine(bench.fft, line)) << line;
        const int centre = kept.value_or(100);
        for (const int k : {centre - 1, centre, centre + 1})
            EXPECT_EQ(spectrum.magnitude(k), bench.fft.MagnitudeAt(k)) << line << " line " << k;
    }
}

TEST(EstimatorInNoise, TheCovarianceWeightedLobeFitBeatsPlainLeastSquares)
{
    for (const char* window : {"hft95", "Blackman-Harris"}) {
        Bench bench(window);
        const LobeFitEstimator weighted(bench.shared, LobeFitEstimator::Weighting::covariance);
        const LobeFitEstimator plain(bench.shared, LobeFitEstimator::Weighting::plain);
        EXPECT_LT(rmseOverBound(window, weighted, bench), rmseOverBound(window, plain, bench))
            << window;
    }
}

// ------------------------------------------------------------ bad input

TEST(EstimatorOnBadInput, NothingToMeasureGivesAReasonNotANumber)
{
    struct Case
    {
        const char* what;
        double line;
        double amplitude;
        double near;
    };
    const Case cases[] = {
        {"silence", 100.3, 0.0, 100.3},
        {"a tone at DC's lobe", 0.6, 1.0, 0.6},
        {"a tone at Nyquist's lobe", 1023.4, 1.0, 1023.4},
        {"a line that is not a number", 100.3, 1.0, std::nan("")},
        {"a line beyond Nyquist", 100.3, 1.0, 5000},
    };
    for (const char* window : {"Rectangle", "hft95"}) {
        Bench bench(window);
        for (const Case& c : cases) {
            bench.load(c.line, c.amplitude, 0.2);
            const SpectrumLines spectrum(bench.fft);
            for (const EstimatorKind kind : kEstimatorKinds) {
                if (kind == EstimatorKind::ratio)
                    continue;
                const LineEstimate estimate =
                    lineestimator::make(kind, bench.shared)->estimate(spectrum, c.near);
                EXPECT_FALSE(estimate.valid())
                    << estimatorkind::name(kind) << " on " << window << ", " << c.what;
                EXPECT_NE(estimatorkind::reason(estimate.reason).find("not measurable"),
                          std::string_view::npos);
            }
        }
    }
}

TEST(EstimatorOnBadInput, JacobsenSaysWhereItsCorrectionIsNotPublished)
{
    const std::pair<const char*, bool> windows[] = {
        {"Rectangle", true},       {"Cos2", true},      {"Hamming", true}, {"Blackman", true},
        {"Blackman-Harris", true}, {"Triangle", false}, {"hft95", false},  {"kaiser:8.6", false},
    };
    for (const auto& [window, corrected] : windows) {
        Bench bench(window);
        EXPECT_EQ(lineestimator::make(EstimatorKind::jacobsen, bench.shared)->correctedForWindow(),
                  corrected)
            << window;
    }
}

} // namespace
