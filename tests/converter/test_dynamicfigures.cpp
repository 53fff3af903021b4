// The converter figures against signals whose figures are known: ideal
// quantisers, coherent tones with set harmonics and noise, folded harmonics,
// spurs, clipped captures and data that allow no measurement. Both methods,
// the spectrum's and the sine fit's, answer the same questions.
#include "benchcore/windowedtransform.h"
#include "converter/dynamicfigures.h"
#include "converter/sinefit.h"
#include "tests/support/namedcase.h"

#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <limits>
#include <numbers>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using testsupport::PrintTo;

constexpr long double kTwoPi = 2 * std::numbers::pi_v<long double>;

// A tone in the test signals: cycles in the record, amplitude, phase.
struct FigureTone
{
    double cycles;
    double amplitude;
    double phase = 0;
};

std::vector<double> tones(std::size_t n, const std::vector<FigureTone>& parts)
{
    std::vector<double> x(n, 0.0);
    for (std::size_t i = 0; i < n; ++i) {
        long double sum = 0;
        for (const FigureTone& t : parts)
            sum += t.amplitude * std::cos(kTwoPi * t.cycles * static_cast<long double>(i) /
                                              static_cast<long double>(n) +
                                          t.phase);
        x[i] = double(sum);
    }
    return x;
}

// An ideal mid-tread converter of 'bits' bits spanning -1 .. 1: step
// 2 / 2^bits, codes -2^(bits-1) .. 2^(bits-1) - 1.
std::vector<double> quantised(std::vector<double> x, int bits)
{
    const double step = 2.0 / std::ldexp(1.0, bits);
    const double top = std::ldexp(1.0, bits - 1);
    for (double& v : x)
        v = std::clamp(std::round(v / step), -top, top - 1) * step;
    return x;
}

// The largest sine the converter holds without clipping: half a step below 1.
double fullScaleAmplitude(int bits)
{
    return 1.0 - 1.0 / std::ldexp(1.0, bits);
}

void addNoise(std::vector<double>& x, double sigma, std::uint64_t seed)
{
    std::mt19937_64 random(seed);
    std::normal_distribution<double> gauss(0.0, sigma);
    for (double& v : x)
        v += gauss(random);
}

struct Spectrum
{
    std::vector<double> power;
    std::vector<long double> weights;
};

// The engine's one-sided power spectrum of x under window (x.size() a power
// of two), and the weights it applied.
Spectrum spectrumOf(const std::vector<double>& x, const fourier::WindowSpec& window)
{
    TFastFourier fft;
    fft.SetSpectrumSize(int(x.size()));
    windowedtransform::applyWindow(fft, windowedtransform::appliedWindow(window, x.size()));
    windowedtransform::transformSamples(fft, x);
    Spectrum s;
    for (std::size_t k = 0; k <= x.size() / 2; ++k)
        s.power.push_back(fft.PowerAt(int(k)));
    s.weights = fft.WindowWeights(fft.WeightingWindow());
    return s;
}

DynamicFigures figuresOf(const std::vector<double>& x, const fourier::WindowSpec& window,
                         const DynamicSettings& settings = {})
{
    const Spectrum s = spectrumOf(x, window);
    return DynamicAnalyzer(s.weights).analyse(s.power, settings);
}

const fourier::WindowSpec kRectangle{};

std::vector<const Figure*> allFigures(const DynamicFigures& f)
{
    std::vector<const Figure*> all{&f.fundamentalDbfs,
                                   &f.snrDb,
                                   &f.sinadDb,
                                   &f.thdDb,
                                   &f.sfdrDb,
                                   &f.sfdrHz,
                                   &f.enobBits,
                                   &f.noiseFloorDbfsPerLine,
                                   &f.noiseFloorDbfsPerHz,
                                   &f.leakageDbc};
    for (const HarmonicRow& row : f.harmonics)
        all.push_back(&row.levelDbc);
    return all;
}

void expectNoInfinityOrNaN(const DynamicFigures& f)
{
    EXPECT_TRUE(std::isfinite(f.fundamentalHz));
    for (const Figure* figure : allFigures(f))
        EXPECT_TRUE(std::isfinite(figure->value)) << figure->reason;
    for (const HarmonicRow& row : f.harmonics)
        EXPECT_TRUE(std::isfinite(row.frequencyHz));
}

// --- Ideal quantisers ------------------------------------------------------

enum class Method { spectrum, sineFit };

struct ConverterCase
{
    std::string name;
    int bits;
    double offset; // lines off a line
    Method method;
};

std::vector<ConverterCase> quantiserCases()
{
    std::vector<ConverterCase> cases;
    for (Method method : {Method::spectrum, Method::sineFit})
        for (int bits : {8, 12, 16, 20})
            for (double offset : {0.0, 0.1, 0.25, 0.5}) {
                std::string name = "Bits" + std::to_string(bits) + "Offset" +
                                   std::to_string(int(std::lround(offset * 100))) + "Hundredths" +
                                   (method == Method::spectrum ? "Spectrum" : "SineFit");
                cases.push_back({name, bits, offset, method});
            }
    return cases;
}

class IdealQuantiser : public ::testing::TestWithParam<ConverterCase>
{
};

TEST_P(IdealQuantiser, MeasuresItsBitsToAFewHundredths)
{
    const ConverterCase& c = GetParam();
    constexpr std::size_t n = 16384;
    std::mt19937_64 random(std::uint64_t(c.bits) * 1000 + std::uint64_t(c.offset * 100));
    const double phase = std::uniform_real_distribution<double>(0, 2 * std::numbers::pi)(random);
    const std::vector<double> x =
        quantised(tones(n, {{1001 + c.offset, fullScaleAmplitude(c.bits), phase}}), c.bits);

    Figure sinad;
    Figure enob;
    if (c.method == Method::spectrum) {
        const DynamicFigures f = figuresOf(x, defaultDynamicWindow());
        ASSERT_TRUE(f.failure.empty()) << f.failure;
        sinad = f.sinadDb;
        enob = f.enobBits;
    } else {
        const SineFit fit = fitSine(x, {});
        ASSERT_TRUE(fit.failure.empty()) << fit.failure;
        EXPECT_NEAR(fit.frequencyHz, (1001 + c.offset) / n, 1e-3 / n);
        sinad = fit.sinadDb;
        enob = fit.enobBits;
    }
    ASSERT_TRUE(sinad.measured()) << sinad.reason;
    ASSERT_TRUE(enob.measured()) << enob.reason;
    EXPECT_NEAR(sinad.value, 6.02 * c.bits + 1.76, 0.3);
    EXPECT_NEAR(enob.value, c.bits, 0.05);
}

INSTANTIATE_TEST_SUITE_P(Table, IdealQuantiser, ::testing::ValuesIn(quantiserCases()),
                         testsupport::CaseName());

TEST(DefaultWindow, LeaksLessThanThe20BitNoiseWhereBlackmanHarrisDoesNot)
{
    constexpr std::size_t n = 16384;
    const std::vector<double> x = quantised(tones(n, {{1001.5, fullScaleAmplitude(20)}}), 20);
    const DynamicFigures kaiser = figuresOf(x, defaultDynamicWindow());
    const DynamicFigures harris =
        figuresOf(x, {fourier::WindowFamily::Bench, TFastFourierWgtWin::fwBlkmHarris, 0});
    ASSERT_TRUE(kaiser.failure.empty() && harris.failure.empty());
    EXPECT_LT(kaiser.leakageDbc.value, -140);
    EXPECT_GT(harris.leakageDbc.value, -100);
    EXPECT_LT(harris.enobBits.value, 17);
    EXPECT_NEAR(harris.lobeLines, 4.0, 1e-6);
    const Spectrum s = spectrumOf(x, defaultDynamicWindow());
    EXPECT_LT(DynamicAnalyzer(s.weights).windowFigures().highestSideLobe, -185);
}

// --- Coherent tones with set harmonics and noise ---------------------------

struct HarmonicCase
{
    const char* name;
    double cycles;
    // dBc of orders 2 .. 6; 0 leaves an order out.
    std::array<double, 5> levels;
    // The noise's cross term with a harmonic's line is 2 |H| |n|: a -120 dBc
    // harmonic read within 0.1 dB wants the noise per line 45 dB below it.
    double snrDb;
    bool rectangle;
};

class KnownHarmonics : public ::testing::TestWithParam<HarmonicCase>
{
};

TEST_P(KnownHarmonics, AreReadWithinATenthOfADecibel)
{
    const HarmonicCase& c = GetParam();
    constexpr std::size_t n = 16384;
    constexpr double sampleRate = 48000;
    constexpr double amplitude = 0.5;
    std::vector<FigureTone> parts{{c.cycles, amplitude, 0.3}};
    double distortion = 0;
    for (std::size_t i = 0; i < c.levels.size(); ++i) {
        if (c.levels[i] == 0)
            continue;
        const double ratio = std::pow(10.0, c.levels[i] / 20);
        parts.push_back({c.cycles * double(i + 2), amplitude * ratio, 1.0 + double(i)});
        distortion += ratio * ratio;
    }
    std::vector<double> x = tones(n, parts);
    const double signalPower = amplitude * amplitude / 2;
    addNoise(x, std::sqrt(signalPower * std::pow(10.0, -c.snrDb / 10)), 42);

    DynamicSettings settings;
    settings.sampleRate = sampleRate;
    const DynamicFigures f =
        figuresOf(x, c.rectangle ? kRectangle : defaultDynamicWindow(), settings);
    ASSERT_TRUE(f.failure.empty()) << f.failure;
    expectNoInfinityOrNaN(f);
    EXPECT_NEAR(f.fundamentalHz, c.cycles * sampleRate / n, 1e-6);
    EXPECT_NEAR(f.fundamentalDbfs.value, 20 * std::log10(amplitude), 0.01);
    ASSERT_EQ(f.harmonics.size(), 5u);
    for (std::size_t i = 0; i < c.levels.size(); ++i) {
        const HarmonicRow& row = f.harmonics[i];
        EXPECT_EQ(row.order, int(i) + 2);
        EXPECT_NEAR(row.frequencyHz, c.cycles * double(i + 2) * sampleRate / n, 1e-6);
        if (c.levels[i] != 0) {
            ASSERT_TRUE(row.levelDbc.measured()) << row.order << ": " << row.levelDbc.reason;
            EXPECT_NEAR(row.levelDbc.value, c.levels[i], 0.1) << "order " << row.order;
        }
    }
    ASSERT_TRUE(f.thdDb.measured());
    EXPECT_NEAR(f.thdDb.value, 10 * std::log10(distortion), 0.1);
    // Each of the about N/2 noise lines is an exponential draw: the mean of M
    // of them is off by 1/sqrt(M) relative, 4.34/sqrt(M) dB; three of those.
    const double monteCarlo = 3 * 4.343 / std::sqrt(double(n) / 2 - 200);
    EXPECT_NEAR(f.snrDb.value, c.snrDb, monteCarlo);
    double loudest = -1000;
    for (double level : c.levels)
        if (level != 0)
            loudest = std::max(loudest, level);
    EXPECT_NEAR(f.sfdrDb.value, -loudest, 0.1);
}

INSTANTIATE_TEST_SUITE_P(
    Table, KnownHarmonics,
    ::testing::Values(
        HarmonicCase{"RectangleCoherent", 1001, {-60, -90, 0, -120, 0}, 140, true},
        HarmonicCase{"RectangleCoherentReordered", 611, {-120, -60, -90, 0, 0}, 135, true},
        HarmonicCase{"DefaultWindowBetweenLines", 701.3, {-60, -90, 0, -120, 0}, 140, false}),
    testsupport::CaseName());

// --- Noise of exactly known power ------------------------------------------

// x's spectrum under window with white noise of variance sigma2 added as its
// expectation rather than a draw: real white noise puts sigma2 sum(w^2) on
// every |X(k)|^2, so PowerAt, (|X(k)|^2 + |X(N-k)|^2) / N, gains
// 2 sigma2 sum(w^2) / N on every line 0 .. N/2. Its noise is then sigma2
// exactly, spread over N/2 lines (DC's and Nyquist's bins are single: half
// a line each), and nothing scatters the figures read from it.
Spectrum withFlatNoise(const std::vector<double>& x, const fourier::WindowSpec& window,
                       double sigma2)
{
    Spectrum s = spectrumOf(x, window);
    long double squares = 0;
    for (const long double w : s.weights)
        squares += w * w;
    const auto perLine = double(2 * sigma2 * squares / static_cast<long double>(x.size()));
    for (double& p : s.power)
        p += perLine;
    return s;
}

struct FlatNoiseCase
{
    const char* name;
    std::size_t n;
    fourier::WindowSpec window;
    // A tone's whole power within its lobe: on a line under the rectangle
    // or Hann (whose lines then stop at one and two lines off), or under
    // Kaiser 24 (-190 dB side lobes) anywhere.
    double cycles;
    double amplitude;
    double fullScale;
    double snrDb;
};

class FlatNoise : public ::testing::TestWithParam<FlatNoiseCase>
{
};

// A tone of power A^2/2 over noise of power sigma2: SNR and SINAD (no
// harmonics) 10 lg(A^2 / (2 sigma2)) and the noise floor 2 sigma2 / fs
// against full scale's FS^2 / 2, to a micro-decibel, and the bits by their
// definition (IEEE 1241): ENOB = log2(2 FS / (sqrt(12) sigma)), the noise of
// an ideal converter of that many bits spanning -FS .. FS. The figures'
// 1.76 and 6.02 dB round 10 lg 1.5 and 20 lg 2: 0.0011 bit at 9 bits.
TEST_P(FlatNoise, GivesTheFiguresOfItsKnownPower)
{
    const FlatNoiseCase& c = GetParam();
    const double power = c.amplitude * c.amplitude / 2;
    const double sigma2 = power * std::pow(10.0, -c.snrDb / 10);
    const Spectrum s = withFlatNoise(tones(c.n, {{c.cycles, c.amplitude, 0.3}}), c.window, sigma2);
    DynamicSettings settings;
    settings.sampleRate = 1000;
    settings.fullScale = c.fullScale;
    const DynamicFigures f = DynamicAnalyzer(s.weights).analyse(s.power, settings);
    ASSERT_TRUE(f.failure.empty()) << f.failure;
    EXPECT_NEAR(f.snrDb.value, c.snrDb, 1e-6);
    EXPECT_NEAR(f.sinadDb.value, c.snrDb, 1e-6);
    EXPECT_NEAR(f.fundamentalDbfs.value, 20 * std::log10(c.amplitude / c.fullScale), 1e-6);
    const double fullScalePower = c.fullScale * c.fullScale / 2;
    EXPECT_NEAR(f.noiseFloorDbfsPerHz.value,
                10 * std::log10(sigma2 / (settings.sampleRate / 2) / fullScalePower), 1e-6);
    const double enob = std::log2(2 * c.fullScale / std::sqrt(12 * sigma2));
    EXPECT_NEAR(f.enobBits.value, enob, 2e-3);
    for (const HarmonicRow& row : f.harmonics)
        EXPECT_TRUE(!row.levelDbc.measured() || row.levelDbc.value < -200)
            << "order " << row.order << " at " << row.levelDbc.value << " dBc";
}

const fourier::WindowSpec kHann{fourier::WindowFamily::Bench, TFastFourierWgtWin::fwCos2, 0};

INSTANTIATE_TEST_SUITE_P(
    Table, FlatNoise,
    ::testing::Values(FlatNoiseCase{"Rectangle64", 64, kRectangle, 10, 0.5, 1, 60},
                      FlatNoiseCase{"Hann64", 64, kHann, 11, 0.25, 1, 50},
                      FlatNoiseCase{"Hann64BelowFullScaleOfTwo", 64, kHann, 7, 0.5, 2, 70},
                      FlatNoiseCase{"Kaiser24At4096", 4096, defaultDynamicWindow(), 100.3, 0.5, 1,
                                    50.9},
                      FlatNoiseCase{"Kaiser24At4096FullScaleOfTwo", 4096, defaultDynamicWindow(),
                                    333.7, 0.01, 2, 30}),
    testsupport::CaseName());

// Harmonics set at -70 and -80 dBc under noise of which a Kaiser 24 lobe
// (about 15 lines) holds 6 times the -80 dBc one's power: each is read net
// of its whole lobe's noise, exactly; the orders not in the signal read as
// below the noise, and THD is the set ones' sum, 10 lg(1e-7 + 1e-8).
TEST(KnownNoise, LeavesHarmonicsAtTheirLevelsNetOfTheirLobesNoise)
{
    constexpr std::size_t n = 4096;
    const double amplitude = 0.5;
    const std::vector<double> x = tones(n, {{100.3, amplitude, 0.3},
                                            {200.6, amplitude * std::pow(10.0, -70 / 20.0), 1.1},
                                            {300.9, amplitude * std::pow(10.0, -80 / 20.0), 2.3}});
    const Spectrum s = withFlatNoise(x, defaultDynamicWindow(), 1e-6);
    const DynamicFigures f = DynamicAnalyzer(s.weights).analyse(s.power, {});
    ASSERT_TRUE(f.failure.empty()) << f.failure;
    ASSERT_EQ(f.harmonics.size(), 5u);
    const std::array<double, 2> set{-70, -80};
    for (std::size_t i = 0; i < f.harmonics.size(); ++i) {
        const Figure& level = f.harmonics[i].levelDbc;
        if (i < set.size()) {
            ASSERT_TRUE(level.measured()) << "order " << i + 2 << ": " << level.reason;
            EXPECT_NEAR(level.value, set[i], 1e-4) << "order " << i + 2;
        } else {
            EXPECT_TRUE(!level.measured() || level.value < -200)
                << "order " << i + 2 << " at " << level.value << " dBc";
        }
    }
    ASSERT_TRUE(f.thdDb.measured()) << f.thdDb.reason;
    EXPECT_NEAR(f.thdDb.value, 10 * std::log10(1e-7 + 1e-8), 1e-4);
    EXPECT_NEAR(f.snrDb.value, 10 * std::log10(amplitude * amplitude / 2 / 1e-6), 1e-6);
}

// --- Folding and spurs -----------------------------------------------------

TEST(FoldedHarmonics, LandWhereFoldingPutsThemAndKeepTheirLevels)
{
    constexpr std::size_t n = 16384;
    constexpr double sampleRate = 1000;
    // 5001 lines: 2f, 3f and 4f lie above Nyquist (8192) or beyond fs.
    const std::vector<double> x = tones(
        n, {{5001, 0.5, 0.2}, {10002, 0.5e-3, 0.4}, {15003, 0.5e-4, 0.6}, {20004, 0.5e-5, 0.8}});
    DynamicSettings settings;
    settings.sampleRate = sampleRate;
    settings.harmonics = 4;
    const DynamicFigures f = figuresOf(x, kRectangle, settings);
    ASSERT_TRUE(f.failure.empty()) << f.failure;
    // Above Nyquist a harmonic mirrors to N - h f; beyond N it wraps to h f - N.
    const std::array<double, 3> foldedLines{16384 - 10002, 16384 - 15003, 20004 - 16384};
    const std::array<double, 3> levels{-60, -80, -100};
    ASSERT_EQ(f.harmonics.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        const double expected = foldedLines[i];
        EXPECT_NEAR(f.harmonics[i].frequencyHz, expected * sampleRate / n, 1e-6) << i + 2;
        ASSERT_TRUE(f.harmonics[i].levelDbc.measured()) << f.harmonics[i].levelDbc.reason;
        EXPECT_NEAR(f.harmonics[i].levelDbc.value, levels[i], 0.01) << i + 2;
    }
}

TEST(OwnedLobes, AreNotCountedTwice)
{
    constexpr std::size_t n = 4096;
    // At N/4 lines, 3f mirrors onto the fundamental and 4f wraps onto DC;
    // 2f is Nyquist's own line.
    const std::vector<double> x =
        tones(n, {{1024, 0.5, 0.3}, {2048, 0.5e-3, 0.0}, {3072, 0.5e-4, 0.7}});
    DynamicSettings settings;
    settings.harmonics = 4;
    const DynamicFigures f = figuresOf(x, kRectangle, settings);
    ASSERT_TRUE(f.failure.empty()) << f.failure;
    ASSERT_EQ(f.harmonics.size(), 3u);
    EXPECT_NEAR(f.harmonics[0].frequencyHz, 0.5, 1e-12);
    // A cosine on the Nyquist line at phase 0 has a mean square of a^2, twice
    // a sine's: -60 dB by amplitude is -57 dBc. PowerAt doubles that line, so
    // it would read -54 dBc if taken as it stands.
    ASSERT_TRUE(f.harmonics[0].levelDbc.measured());
    EXPECT_NEAR(f.harmonics[0].levelDbc.value, -60 + 10 * std::log10(2.0), 0.01);
    for (std::size_t i : {1u, 2u})
        EXPECT_NE(f.harmonics[i].levelDbc.reason.find("owned"), std::string::npos)
            << f.harmonics[i].order;
    // The third's power went to the fundamental, where it lies.
    EXPECT_NEAR(f.fundamentalDbfs.value, 20 * std::log10(0.5), 0.001);
}

TEST(AveragedSpectrum, NarrowsTheNoiseButKeepsTheFigures)
{
    constexpr std::size_t n = 4096;
    constexpr int records = 8;
    const std::vector<double> clean =
        tones(n, {{300.3, 0.5, 0.1}, {600.6, 0.5e-4, 0.2}, {900.9, 0.5e-5, 0.3}});
    std::vector<double> mean(n / 2 + 1, 0.0);
    std::vector<long double> weights;
    for (int r = 0; r < records; ++r) {
        std::vector<double> x = clean;
        addNoise(x, std::sqrt(0.125 * 1e-12), 100 + std::uint64_t(r));
        const Spectrum s = spectrumOf(x, defaultDynamicWindow());
        for (std::size_t k = 0; k < mean.size(); ++k)
            mean[k] += s.power[k] / records;
        weights = s.weights;
    }
    const DynamicAnalyzer analyzer(weights);
    const DynamicFigures f = analyzer.analyse(mean, {});
    ASSERT_TRUE(f.failure.empty()) << f.failure;
    EXPECT_NEAR(f.snrDb.value, 120, 3 * 4.343 / std::sqrt(double(records) * (n / 2 - 100)));
    EXPECT_NEAR(f.harmonics[0].levelDbc.value, -80, 0.1);
    EXPECT_NEAR(f.harmonics[1].levelDbc.value, -100, 0.1);
    // White noise of variance s^2 has s^2 / (fs / 2) per Hz: -120 dBc of a
    // -6.02 dBFS tone over 0.5 Hz.
    EXPECT_NEAR(f.noiseFloorDbfsPerHz.value, -120 - 6.0206 + 3.0103, 0.1);
    // A line of the spectrum gathers the noise of the window's noise bandwidth.
    const double bandwidthHz = analyzer.windowFigures().noiseBandwidth / n;
    EXPECT_NEAR(f.noiseFloorDbfsPerLine.value,
                f.noiseFloorDbfsPerHz.value + 10 * std::log10(bandwidthHz), 1e-9);
}

TEST(NoiseFreeSpectrum, LeavesTheNoiseFiguresUnmeasuredWithoutAFault)
{
    const std::vector<long double> rectangle(1024, 1.0L);
    std::vector<double> power(513, 0.0);
    power[100] = 1024.0 / 2 * 0.25; // a sine of amplitude 0.5 on line 100
    std::feclearexcept(FE_ALL_EXCEPT);
    const DynamicFigures f = DynamicAnalyzer(rectangle).analyse(power, {});
    EXPECT_EQ(std::fetestexcept(FE_DIVBYZERO | FE_INVALID | FE_OVERFLOW), 0);
    ASSERT_TRUE(f.failure.empty()) << f.failure;
    EXPECT_NEAR(f.fundamentalDbfs.value, 20 * std::log10(0.5), 1e-9);
    for (const Figure* figure : {&f.snrDb, &f.sinadDb, &f.thdDb, &f.sfdrDb, &f.sfdrHz, &f.enobBits,
                                 &f.noiseFloorDbfsPerHz, &f.noiseFloorDbfsPerLine})
        EXPECT_FALSE(figure->measured());
    expectNoInfinityOrNaN(f);
    EXPECT_EQ(f.leakageDbc.value, kLeakageFloorDbc);
}

struct SpurCase
{
    const char* name;
    double spurCycles;
    double spurDbc;
    double thirdDbc;
    // Where the worst spur lies, in cycles of the record.
    double worstCycles;
    double sfdrDb;
};

class WorstSpur : public ::testing::TestWithParam<SpurCase>
{
};

TEST_P(WorstSpur, IsNamedWithItsFrequency)
{
    const SpurCase& c = GetParam();
    constexpr std::size_t n = 16384;
    constexpr double sampleRate = 96000;
    std::vector<double> x = tones(n, {{1200.37, 0.7, 0.1},
                                      {2400.74, 0.7 * std::pow(10, -75.0 / 20), 0.5},
                                      {3601.11, 0.7 * std::pow(10, c.thirdDbc / 20), 0.9},
                                      {c.spurCycles, 0.7 * std::pow(10, c.spurDbc / 20), 1.3}});
    addNoise(x, 1e-6, 9);
    DynamicSettings settings;
    settings.sampleRate = sampleRate;
    const DynamicFigures f = figuresOf(x, defaultDynamicWindow(), settings);
    ASSERT_TRUE(f.failure.empty()) << f.failure;
    ASSERT_TRUE(f.sfdrDb.measured() && f.sfdrHz.measured());
    EXPECT_NEAR(f.sfdrDb.value, c.sfdrDb, 0.05);
    EXPECT_NEAR(f.sfdrHz.value, c.worstCycles * sampleRate / n, 0.01 * sampleRate / n);
}

INSTANTIATE_TEST_SUITE_P(
    Table, WorstSpur,
    ::testing::Values(SpurCase{"SpurAboveHarmonics", 5123.6, -62, -80, 5123.6, 62},
                      SpurCase{"ThirdHarmonicAboveSpur", 5123.6, -85, -70, 3601.11, 70}),
    testsupport::CaseName());

TEST(NamedFundamental, IsMeasuredInsteadOfALargerTone)
{
    constexpr std::size_t n = 8192;
    const std::vector<double> x = tones(n, {{500.25, 0.9}, {1700.5, 0.1}});
    DynamicSettings settings;
    settings.sampleRate = double(n);
    settings.fundamentalHz = 1700;
    const DynamicFigures f = figuresOf(x, defaultDynamicWindow(), settings);
    ASSERT_TRUE(f.failure.empty()) << f.failure;
    EXPECT_NEAR(f.fundamentalHz, 1700.5, 1e-3);
    EXPECT_NEAR(f.fundamentalDbfs.value, -20, 0.01);
    EXPECT_NEAR(f.sfdrDb.value, -19.08, 0.05);
    EXPECT_NEAR(f.sfdrHz.value, 500.25, 1e-3);
}

// --- Clipping --------------------------------------------------------------

struct ClipCase
{
    const char* name;
    double amplitude;
    int bits;
    bool clipped;
};

class Clipping : public ::testing::TestWithParam<ClipCase>
{
};

TEST_P(Clipping, IsReportedOnlyForAClippedCapture)
{
    const ClipCase& c = GetParam();
    const std::vector<double> x = quantised(tones(4096, {{101.3, c.amplitude, 0.4}}), c.bits);
    const std::string reason = clippingReason(x, 1.0);
    EXPECT_EQ(!reason.empty(), c.clipped) << reason;
    if (c.clipped) {
        EXPECT_NE(reason.find("clipped"), std::string::npos);
    }
    const SineFit fit = fitSine(x, {});
    ASSERT_TRUE(fit.failure.empty()) << fit.failure;
    EXPECT_EQ(fit.clipping, reason);
}

INSTANTIATE_TEST_SUITE_P(
    Table, Clipping,
    ::testing::Values(ClipCase{"FullScale8Bits", fullScaleAmplitude(8), 8, false},
                      ClipCase{"FullScale16Bits", fullScaleAmplitude(16), 16, false},
                      ClipCase{"TwoDecibelsOver", 1.26, 16, true},
                      ClipCase{"TenthOfADecibelOver", 1.0116, 12, true}),
    testsupport::CaseName());

// --- Data that allow no measurement ----------------------------------------

struct UnmeasurableCase
{
    const char* name;
    std::size_t n;
    std::vector<FigureTone> parts;
    double noise;
    const char* reasonHas;
};

class Unmeasurable : public ::testing::TestWithParam<UnmeasurableCase>
{
};

TEST_P(Unmeasurable, SaysWhyAndPrintsNoNaN)
{
    const UnmeasurableCase& c = GetParam();
    std::vector<double> x = tones(c.n, c.parts);
    addNoise(x, c.noise, 3);
    const DynamicFigures f = figuresOf(x, defaultDynamicWindow());
    EXPECT_NE(f.failure.find(c.reasonHas), std::string::npos) << f.failure;
    for (const Figure* figure : allFigures(f))
        EXPECT_FALSE(figure->measured());
    expectNoInfinityOrNaN(f);
}

INSTANTIATE_TEST_SUITE_P(
    Table, Unmeasurable,
    ::testing::Values(UnmeasurableCase{"NoiseOnly", 4096, {}, 1e-3, "no tone"},
                      UnmeasurableCase{"Silence", 4096, {}, 0, "no tone"},
                      UnmeasurableCase{"ToneAtDc", 4096, {{9.5, 0.5}}, 1e-6, "DC"},
                      UnmeasurableCase{"ToneAtNyquist", 4096, {{2044.5, 0.5}}, 1e-6, "Nyquist"},
                      UnmeasurableCase{"TooFewSamples", 32, {{8, 0.5}}, 1e-6, "too few"}),
    testsupport::CaseName());

TEST(UnmeasurableSpectrum, ANaNLineIsNamedNotPropagated)
{
    const Spectrum s = spectrumOf(tones(1024, {{100, 0.5}}), defaultDynamicWindow());
    std::vector<double> power = s.power;
    power[300] = std::numeric_limits<double>::quiet_NaN();
    const DynamicFigures f = DynamicAnalyzer(s.weights).analyse(power, {});
    EXPECT_NE(f.failure.find("line 300"), std::string::npos) << f.failure;
    expectNoInfinityOrNaN(f);
}

struct BadSettingsCase
{
    const char* name;
    DynamicSettings settings;
    std::size_t lines;
    const char* messageHas;
};

class BadSettings : public ::testing::TestWithParam<BadSettingsCase>
{
};

TEST_P(BadSettings, ThrowNamingTheSetting)
{
    const BadSettingsCase& c = GetParam();
    const Spectrum s = spectrumOf(tones(1024, {{100, 0.5}}), defaultDynamicWindow());
    std::vector<double> power = s.power;
    power.resize(c.lines);
    const DynamicAnalyzer analyzer(s.weights);
    try {
        analyzer.analyse(power, c.settings);
        FAIL() << "accepted";
    } catch (const std::invalid_argument& e) {
        EXPECT_NE(std::string(e.what()).find(c.messageHas), std::string::npos) << e.what();
    }
}

DynamicSettings withHarmonics(int h)
{
    DynamicSettings s;
    s.harmonics = h;
    return s;
}
DynamicSettings withRate(double rate)
{
    DynamicSettings s;
    s.sampleRate = rate;
    return s;
}
DynamicSettings withFullScale(double scale)
{
    DynamicSettings s;
    s.fullScale = scale;
    return s;
}
DynamicSettings withFundamental(double hz)
{
    DynamicSettings s;
    s.fundamentalHz = hz;
    return s;
}

INSTANTIATE_TEST_SUITE_P(
    Table, BadSettings,
    ::testing::Values(
        BadSettingsCase{"OneHarmonic", withHarmonics(1), 513, "harmonic"},
        BadSettingsCase{"TooManyHarmonics", withHarmonics(kMaxHarmonics + 1), 513, "harmonic"},
        BadSettingsCase{"ZeroRate", withRate(0), 513, "sample rate"},
        BadSettingsCase{"NaNRate", withRate(std::numeric_limits<double>::quiet_NaN()), 513,
                        "sample rate"},
        BadSettingsCase{"NegativeFullScale", withFullScale(-1), 513, "full scale"},
        BadSettingsCase{"FundamentalAboveNyquist", withFundamental(0.6), 513, "fundamental"},
        BadSettingsCase{"WrongLineCount", {}, 512, "lines"}),
    testsupport::CaseName());

TEST(DynamicAnalyzer, RefusesAWindowWithoutFigures)
{
    const std::vector<long double> zeros(64, 0.0L);
    EXPECT_THROW(DynamicAnalyzer{zeros}, std::invalid_argument);
    const std::vector<long double> tiny(8, 1.0L);
    EXPECT_THROW(DynamicAnalyzer{tiny}, std::invalid_argument);
}

// --- The sine fit's own cases ----------------------------------------------

TEST(SineFit, RecoversAllFourParameters)
{
    constexpr std::size_t n = 5000; // not a power of two
    constexpr double sampleRate = 10000;
    std::vector<double> x = tones(n, {{123.456, 0.8, -1.1}});
    for (double& v : x)
        v += 0.05;
    addNoise(x, 1e-4, 5);
    SineFitSettings settings;
    settings.sampleRate = sampleRate;
    std::feclearexcept(FE_ALL_EXCEPT);
    const SineFit fit = fitSine(x, settings);
    EXPECT_EQ(std::fetestexcept(FE_DIVBYZERO | FE_INVALID | FE_OVERFLOW), 0);
    ASSERT_TRUE(fit.failure.empty()) << fit.failure;
    EXPECT_NEAR(fit.frequencyHz, 123.456 * sampleRate / n, 1e-5);
    EXPECT_NEAR(fit.amplitude, 0.8, 1e-5);
    EXPECT_NEAR(fit.phase, -1.1, 1e-4);
    EXPECT_NEAR(fit.offset, 0.05, 1e-5);
    EXPECT_NEAR(fit.residualRms, 1e-4, 3e-6);
    EXPECT_NEAR(fit.sinadDb.value, 10 * std::log10(0.32 / 1e-8), 0.1);
}

struct FitFailureCase
{
    const char* name;
    std::size_t n;
    std::vector<FigureTone> parts;
    double noise;
    const char* reasonHas;
};

class SineFitFailure : public ::testing::TestWithParam<FitFailureCase>
{
};

TEST_P(SineFitFailure, SaysWhyAndPrintsNoNaN)
{
    const FitFailureCase& c = GetParam();
    std::vector<double> x = tones(c.n, c.parts);
    addNoise(x, c.noise, 11);
    const SineFit fit = fitSine(x, {});
    EXPECT_NE(fit.failure.find(c.reasonHas), std::string::npos) << fit.failure;
    for (const Figure* f : {&fit.sinadDb, &fit.enobBits, &fit.amplitudeDbfs}) {
        EXPECT_FALSE(f->measured());
        EXPECT_TRUE(std::isfinite(f->value));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, SineFitFailure,
    ::testing::Values(FitFailureCase{"TooFewSamples", 8, {{2, 0.5}}, 0, "too few"},
                      FitFailureCase{"NoiseOnly", 4096, {}, 1e-3, "no tone"},
                      FitFailureCase{"Constant", 4096, {}, 0, "no tone"},
                      FitFailureCase{"ToneAtDc", 4096, {{0.3, 0.5}}, 1e-6, "DC"}),
    testsupport::CaseName());

TEST(SineFit, ANaNSampleIsNamed)
{
    std::vector<double> x = tones(1024, {{100, 0.5}});
    x[17] = std::numeric_limits<double>::infinity();
    EXPECT_NE(fitSine(x, {}).failure.find("sample 17"), std::string::npos);
}

TEST(SineFit, BadSettingsThrow)
{
    const std::vector<double> x = tones(1024, {{100, 0.5}});
    SineFitSettings rate;
    rate.sampleRate = -1;
    SineFitSettings scale;
    scale.fullScale = 0;
    SineFitSettings start;
    start.frequencyHz = 0.7;
    for (const SineFitSettings& s : {rate, scale, start})
        EXPECT_THROW(fitSine(x, s), std::invalid_argument);
}

} // namespace
