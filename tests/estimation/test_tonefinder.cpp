// Averaged spectra and the tones found in them: one segment is the cycle's
// transform, the average of white noise has the variance and noise
// bandwidth's level, and tones are found where they are and at their level,
// and not where a window's leakage hides them.
#include "estimation/tonefinder.h"
#include "estimation/turnedresponse.h"
#include "sources/signalsource.h"
#include "sources/spectrumaverage.h"

#include "benchcore/windowedtransform.h"
#include "fourier/fastfourier.h"
#include "fourier/windowfigures.h"
#include "fourier/windowspec.h"
#include "tests/support/namedcase.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using testsupport::PrintTo;

std::vector<double> samplesOf(const char* tones, const char* noise, int N, std::uint64_t draw = 0)
{
    const signalsource::ToneSource source(
        signalsource::parseToneList(tones, signalsource::DefaultPhase::zero),
        signalsource::parseNoiseModel(noise), std::nullopt, N, 1000, tones);
    std::vector<double> samples(static_cast<std::size_t>(N));
    source.synthesise({1, draw}, samples);
    return samples;
}

std::vector<FoundTone> tonesIn(const char* window, const std::vector<double>& samples)
{
    SpectrumAverage average(fourier::parseWindowSpec(window), int(samples.size()));
    average.add(samples);
    const ToneFinder finder(average.weights(), average.coherentGain());
    return finder.find(average.magnitudes());
}

TEST(SpectrumAverage, OneSegmentIsTheCyclesTransformBitForBit)
{
    const std::vector<double> samples = samplesOf("37.3:2:10,200.5:0.5", "gaussian:0.1", 1024);
    for (const char* window : {"None", "Hamming", "kaiser:8.6", "hft95"}) {
        const fourier::WindowSpec weighting = fourier::parseWindowSpec(window);
        SpectrumAverage average(weighting, 1024);
        average.add(samples);
        TFastFourier fft;
        fft.SetSpectrumSize(1024);
        windowedtransform::applyWindow(fft, windowedtransform::appliedWindow(weighting, 1024));
        windowedtransform::transformSamples(fft, samples);
        const std::vector<double> magnitudes = average.magnitudes();
        ASSERT_EQ(magnitudes.size(), 513u);
        for (int k = 0; k <= 512; ++k)
            ASSERT_EQ(magnitudes[std::size_t(k)], fft.MagnitudeAt(k)) << window << " line " << k;
        EXPECT_EQ(average.count(), 1u);
    }
}

TEST(SpectrumAverage, APairIsTheTwoSegmentsAddedInTurn)
{
    const std::vector<double> first = samplesOf("37.3:2:10,200.5:0.5", "gaussian:0.1", 1024);
    const std::vector<double> second = samplesOf("90.2:1", "gaussian:0.3", 1024);
    const fourier::WindowSpec hft95 = fourier::parseWindowSpec("hft95");
    SpectrumAverage inTurn(hft95, 1024);
    inTurn.add(first);
    inTurn.add(second);
    SpectrumAverage paired(hft95, 1024);
    int asked = 0;
    paired.addPair(first, second, [&] { return ++asked > 0; });
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(paired.count(), 2u);
    EXPECT_EQ(paired.magnitudes(), inTurn.magnitudes());

    // Stopped between the two: only the first counts.
    SpectrumAverage stopped(hft95, 1024);
    stopped.addPair(first, second, [] { return false; });
    SpectrumAverage one(hft95, 1024);
    one.add(first);
    EXPECT_EQ(stopped.count(), 1u);
    EXPECT_EQ(stopped.magnitudes(), one.magnitudes());
}

TEST(SpectrumAverage, AFaultInEitherSegmentOfAPairAddsNeither)
{
    const std::vector<double> good = samplesOf("37.3:2", "none", 1024);
    std::vector<double> bad = good;
    bad[100] = INFINITY;
    SpectrumAverage average(fourier::parseWindowSpec("Hamming"), 1024);
    average.add(good);
    const std::vector<double> before = average.magnitudes();
    EXPECT_ANY_THROW(average.addPair(good, bad, {}));
    EXPECT_ANY_THROW(average.addPair(bad, good, {}));
    EXPECT_EQ(average.count(), 1u);
    EXPECT_EQ(average.magnitudes(), before);
    // And the average goes on as before.
    average.addPair(good, good, {});
    EXPECT_EQ(average.count(), 3u);
}

// FFTW's lines of the very samples the engine weights: the scale of line 0,
// of the lines between and of the last (N / 2) as the engine's, and each
// line within rounding of the exact one. A tone, a DC offset, a tone at
// N / 2 and noise, under windows with and without weights.
TEST(SpectrumAverage, FastLinesAreTheExactOnesToWithinRounding)
{
    for (const int N : {64, 1024, 65536}) {
        for (const char* window : {"None", "Rectangle", "Hamming", "hft95", "kaiser:8.6"}) {
            SCOPED_TRACE(std::string(window) + " at " + std::to_string(N));
            const fourier::WindowSpec weighting = fourier::parseWindowSpec(window);
            SpectrumAverage exact(weighting, N);
            SpectrumAverage fast(weighting, N, SegmentTransform::fast);
            EXPECT_EQ(fast.segmentTransform(), SegmentTransform::fast);
            for (std::uint64_t draw = 0; draw < 3; ++draw) {
                std::vector<double> samples =
                    samplesOf("10.3:2:10,20.5:0.001", "gaussian:0.01", N, draw);
                for (std::size_t i = 0; i < samples.size(); ++i)
                    samples[i] += 0.25 + (i % 2 == 0 ? 0.5 : -0.5);
                exact.add(samples);
                fast.add(samples);
            }
            const std::vector<double> want = exact.magnitudes();
            const std::vector<double> got = fast.magnitudes();
            ASSERT_EQ(got.size(), want.size());
            const double largest = *std::ranges::max_element(want);
            double worst = 0;
            for (std::size_t k = 0; k < want.size(); ++k)
                worst = std::max(worst, std::abs(got[k] - want[k]) / largest);
            EXPECT_LT(worst, 1e-14);
            // The offset and the tone at N / 2 are where the scale differs.
            EXPECT_NEAR(got[0], want[0], 1e-14 * largest);
            EXPECT_NEAR(got.back(), want.back(), 1e-14 * largest);
            EXPECT_GT(got.back(), 0.1 * exact.coherentGain());
        }
    }
}

// A segment the fast transform cannot take faults as the exact one does,
// with the same message, and adds nothing; huge but finite samples are
// measured where the engine measures them.
TEST(SpectrumAverage, FastFaultsAsTheExactTransformFaults)
{
    constexpr int N = 256;
    const std::vector<double> good = samplesOf("37.3:2", "none", N);
    struct Spoiled
    {
        const char* name;
        std::vector<double> samples;
    };
    std::vector<Spoiled> spoiled;
    spoiled.push_back({"infinity", good});
    spoiled.back().samples[17] = INFINITY;
    spoiled.push_back({"NaN", good});
    spoiled.back().samples[3] = NAN;
    spoiled.push_back({"overflowing sum", std::vector<double>(N, 1.5e308)});
    for (const char* window : {"Rectangle", "Hamming"}) {
        for (const Spoiled& bad : spoiled) {
            SCOPED_TRACE(std::string(window) + ", " + bad.name);
            const fourier::WindowSpec weighting = fourier::parseWindowSpec(window);
            std::string exactFault;
            SpectrumAverage exact(weighting, N);
            exact.add(good);
            try {
                exact.add(bad.samples);
            } catch (const std::exception& e) {
                exactFault = e.what();
            }
            SpectrumAverage fast(weighting, N, SegmentTransform::fast);
            fast.add(good);
            const std::vector<double> before = fast.magnitudes();
            std::string fastFault;
            try {
                fast.add(bad.samples);
            } catch (const std::exception& e) {
                fastFault = e.what();
            }
            EXPECT_EQ(fastFault, exactFault);
            if (!exactFault.empty()) {
                EXPECT_EQ(fast.count(), 1u);
                EXPECT_EQ(fast.magnitudes(), before);
            }
        }
    }
    // Beyond a power's range in double, within the engine's; and tones too
    // weak for their squares to keep their bits in double, alone and summed
    // with a huge segment.
    for (const double level : {1e200, 1e-200}) {
        SCOPED_TRACE(level);
        std::vector<double> scaled = good;
        for (double& sample : scaled)
            sample *= level;
        const std::vector<double> flat(N, level);
        SpectrumAverage exact(fourier::parseWindowSpec("Hamming"), N);
        SpectrumAverage fast(fourier::parseWindowSpec("Hamming"), N, SegmentTransform::fast);
        for (const std::vector<double>* segment :
             std::initializer_list<const std::vector<double>*>{&flat, &scaled, &good}) {
            exact.add(*segment);
            fast.add(*segment);
            const std::vector<double> want = exact.magnitudes();
            const std::vector<double> got = fast.magnitudes();
            const double largest = *std::ranges::max_element(want);
            ASSERT_GT(largest, 0);
            for (std::size_t k = 0; k < want.size(); ++k)
                ASSERT_NEAR(got[k], want[k], 1e-14 * largest) << "line " << k;
        }
    }
}

// One transform gives the extended sum's response at every whole shift of
// an offset, within rounding of W(0); shifts N apart read alike.
TEST(TurnedResponse, IsTheExtendedResponseAtEveryWholeShift)
{
    for (const int N : {8192, 65536}) {
        for (const char* window : {"Rectangle", "Cos2", "hft95", "kaiser:8.6"}) {
            const SpectrumAverage average(fourier::parseWindowSpec(window), N);
            const std::span<const long double> weights = average.weights();
            TurnedResponse turned(weights);
            std::vector<long long> shifts{-32, -31, -2, -1, 0, 1, 2, 7, 31, 32, N / 2 - 1};
            if (N == 8192)
                for (long long j = -30; j <= 30; ++j)
                    shifts.push_back(j);
            for (const double offset : {0.0, 0.25, -0.5, 0.5, 0.37, -0.123}) {
                turned.turn(offset);
                for (const long long j : shifts) {
                    SCOPED_TRACE(std::string(window) + " at " + std::to_string(N) + ", shift " +
                                 std::to_string(j) + ", offset " + std::to_string(offset));
                    const double want = fourier::windowResponse(weights, double(j) + offset);
                    ASSERT_NEAR(turned.at(j), want, 1e-14);
                    ASSERT_EQ(turned.at(j + N), turned.at(j));
                    ASSERT_EQ(turned.at(j - 3LL * N), turned.at(j));
                }
            }
        }
    }
}

TEST(TurnedResponse, RefusesWeightsItCannotTurn)
{
    EXPECT_THROW(TurnedResponse(std::vector<long double>(3, 1.0L)), std::invalid_argument);
    EXPECT_THROW(TurnedResponse(std::vector<long double>(1, 1.0L)), std::invalid_argument);
    std::vector<long double> zeroSum(16, 1.0L);
    for (std::size_t i = 0; i < zeroSum.size(); i += 2)
        zeroSum[i] = -1.0L;
    EXPECT_THROW((TurnedResponse(zeroSum)), std::invalid_argument);
}

struct SegmentRunCase
{
    const char* name;
    std::size_t count;
    // told() answers false once it has been asked this many times.
    std::size_t stopAfter;
    // This segment holds an infinity, which faults its transform.
    std::size_t faulty;
    // What the run answers or whether it throws, and how many it adds.
    bool complete;
    bool throws;
    std::size_t added;
};

constexpr std::size_t kNever = std::size_t(-1);

class SegmentRun : public testing::TestWithParam<SegmentRunCase>
{
};

void checkSegmentRun(const SegmentRunCase& c, const fourier::WindowSpec& hft95,
                     const std::vector<double>& lead,
                     const std::vector<std::vector<double>>& segments, SegmentTransform transform);

// Each segment is written into a ring of kSegmentsInFlight buffers when it
// is asked for, over the one kSegmentsInFlight back: a transform that read
// a buffer too late, or a segment asked out of turn, would change the bits.
// The run goes on from a segment added before it.
TEST_P(SegmentRun, AddsWhatAddingInTurnAdds)
{
    const SegmentRunCase& c = GetParam();
    constexpr int N = 512;
    const fourier::WindowSpec hft95 = fourier::parseWindowSpec("hft95");
    const std::vector<double> lead = samplesOf("90.2:1", "gaussian:0.3", N);
    std::vector<std::vector<double>> segments;
    for (std::size_t i = 0; i < c.count; ++i) {
        segments.push_back(samplesOf("37.3:2:10,120.5:0.5", "gaussian:0.1", N, i));
        if (i == c.faulty)
            segments.back()[17] = INFINITY;
    }
    for (const SegmentTransform transform : {SegmentTransform::exact, SegmentTransform::fast})
        checkSegmentRun(c, hft95, lead, segments, transform);
}

void checkSegmentRun(const SegmentRunCase& c, const fourier::WindowSpec& hft95,
                     const std::vector<double>& lead,
                     const std::vector<std::vector<double>>& segments, SegmentTransform transform)
{
    SCOPED_TRACE(transform == SegmentTransform::fast ? "fast" : "exact");
    constexpr int N = 512;
    SpectrumAverage inTurn(hft95, N, transform);
    inTurn.add(lead);
    for (std::size_t i = 0; i < c.added; ++i)
        inTurn.add(segments[i]);

    SpectrumAverage run(hft95, N, transform);
    run.add(lead);
    std::vector<std::vector<double>> ring(SpectrumAverage::kSegmentsInFlight);
    std::size_t asked = 0;
    const auto segmentAt = [&](std::size_t index) {
        EXPECT_EQ(index, asked++);
        std::vector<double>& buffer = ring[index % ring.size()];
        buffer = segments[index];
        return std::span<const double>(buffer);
    };
    std::size_t told = 0;
    bool complete = false;
    bool threw = false;
    try {
        complete = run.addSegments(c.count, segmentAt, [&] { return ++told < c.stopAfter; });
    } catch (const std::exception&) {
        threw = true;
    }
    EXPECT_EQ(threw, c.throws);
    EXPECT_EQ(complete, c.complete);
    EXPECT_EQ(told, c.added);
    EXPECT_LE(asked, c.count);
    EXPECT_EQ(run.count(), inTurn.count());
    EXPECT_EQ(run.magnitudes(), inTurn.magnitudes());

    // The average goes on as before.
    run.addSegments(2, [&](std::size_t) { return std::span<const double>(lead); }, {});
    inTurn.add(lead);
    inTurn.add(lead);
    EXPECT_EQ(run.magnitudes(), inTurn.magnitudes());
}

INSTANTIATE_TEST_SUITE_P(
    Table, SegmentRun,
    testing::Values(SegmentRunCase{"None", 0, kNever, kNever, true, false, 0},
                    SegmentRunCase{"One", 1, kNever, kNever, true, false, 1},
                    SegmentRunCase{"Two", 2, kNever, kNever, true, false, 2},
                    SegmentRunCase{"Many", 23, kNever, kNever, true, false, 23},
                    SegmentRunCase{"StoppedAtOnce", 9, 1, kNever, false, false, 1},
                    SegmentRunCase{"StoppedInTheMiddle", 23, 11, kNever, false, false, 11},
                    SegmentRunCase{"StoppedAfterTheLast", 9, 9, kNever, false, false, 9},
                    SegmentRunCase{"OneFaulty", 1, kNever, 0, false, true, 0},
                    SegmentRunCase{"FaultFirst", 9, kNever, 0, false, true, 0},
                    SegmentRunCase{"FaultInTheMiddle", 23, kNever, 13, false, true, 13},
                    SegmentRunCase{"FaultLast", 9, kNever, 8, false, true, 8},
                    SegmentRunCase{"StoppedBeforeAFault", 23, 5, 13, false, false, 5}),
    testsupport::CaseName());

TEST(SpectrumAverage, SegmentsOfAnOverlapFitTheSamples)
{
    using namespace spectrumaverage;
    EXPECT_EQ(segmentStep(1024, 0), 1024u);
    EXPECT_EQ(segmentStep(1024, 50), 512u);
    EXPECT_EQ(segmentStep(1024, 75), 256u);
    EXPECT_EQ(segmentStep(64, 99.9), 1u);
    EXPECT_EQ(segmentCount(1023, 1024, 512), 0u);
    EXPECT_EQ(segmentCount(1024, 1024, 512), 1u);
    EXPECT_EQ(segmentCount(48000 * 60, 65536, 32768), 86u);
}

struct NoiseFloorCase
{
    const char* name;
    const char* window;
    double overlap;
};

class AveragedNoiseFloor : public testing::TestWithParam<NoiseFloorCase>
{
};

// White noise of variance s^2: every line's mean power is
// 4 s^2 ENBW cg^2 / N; the mean over L lines of K averages is within a few
// standard errors of it, and without overlap each line's average spreads by
// 1 / sqrt(K) of it.
TEST_P(AveragedNoiseFloor, MatchesTheVarianceAndTheWindowsNoiseBandwidth)
{
    const NoiseFloorCase& c = GetParam();
    const int N = 512;
    const double sigma = 0.25;
    const std::vector<double> noise = samplesOf("1:0", "gaussian:0.25", 65536);
    SpectrumAverage average(fourier::parseWindowSpec(c.window), N);
    const std::size_t step = spectrumaverage::segmentStep(N, c.overlap);
    const std::size_t segments = spectrumaverage::segmentCount(noise.size(), N, step);
    for (std::size_t s = 0; s < segments; ++s)
        average.add(std::span(noise).subspan(s * step, std::size_t(N)));
    ASSERT_EQ(average.count(), segments);

    const double expected = 4 * sigma * sigma * average.noiseBandwidth() * average.coherentGain() *
                            average.coherentGain() / N;
    const std::vector<double> magnitudes = average.magnitudes();
    double sum = 0;
    double squares = 0;
    const int lines = N / 2 - 1;
    for (int k = 1; k <= lines; ++k) {
        const double p = magnitudes[std::size_t(k)] * magnitudes[std::size_t(k)] / expected;
        sum += p;
        squares += p * p;
    }
    const double mean = sum / lines;
    // Neighbouring lines are correlated over about ENBW lines, and overlapping
    // segments share noise: the standard error is taken over the segments'
    // independent samples, noise.size() / N of them per line.
    const double independent = double(noise.size()) / N * lines / average.noiseBandwidth();
    EXPECT_NEAR(mean, 1.0, 4 / std::sqrt(independent));
    if (c.overlap == 0) {
        const double spread = std::sqrt(squares / lines - mean * mean);
        EXPECT_NEAR(spread, 1 / std::sqrt(double(segments)), 0.25 / std::sqrt(double(segments)));
    }
}

INSTANTIATE_TEST_SUITE_P(Table, AveragedNoiseFloor,
                         testing::Values(NoiseFloorCase{"Rectangle", "Rectangle", 0},
                                         NoiseFloorCase{"Cos2", "Cos2", 0},
                                         NoiseFloorCase{"Cos2HalfOverlap", "Cos2", 50},
                                         NoiseFloorCase{"Hft95QuarterOverlap", "hft95", 75}),
                         testsupport::CaseName());

struct LoneToneCase
{
    const char* name;
    const char* window;
    // Largest line error allowed: the estimator's promise (toneestimator.h),
    // except on a flat top, whose neighbouring lines barely change in ratio
    // as a tone moves, so the response table's interpolation moves the
    // line more; what a flat top is for is the level.
    double line;
    // Largest level error allowed, in dB.
    double levelDb;
};

class LoneTone : public testing::TestWithParam<LoneToneCase>
{
};

TEST_P(LoneTone, IsFoundAtItsLineAndLevel)
{
    const LoneToneCase& c = GetParam();
    for (const char* list : {"100.37:0.5:20", "1000.5:0.001:-70", "33.91:3"}) {
        const std::vector<FoundTone> found = tonesIn(c.window, samplesOf(list, "none", 4096));
        const double line = signalsource::parseToneList(list, {}).tones[0].position;
        const double amplitude = signalsource::parseToneList(list, {}).tones[0].amplitude;
        ASSERT_EQ(found.size(), 1u) << list;
        EXPECT_NEAR(found[0].line, line, c.line) << list;
        EXPECT_NEAR(20 * std::log10(found[0].amplitude / amplitude), 0.0, c.levelDb) << list;
    }
}

INSTANTIATE_TEST_SUITE_P(Table, LoneTone,
                         testing::Values(LoneToneCase{"Hft95", "hft95", 1e-3, 0.01},
                                         LoneToneCase{"Hft70", "hft70", 1e-3, 0.01},
                                         LoneToneCase{"BlackmanHarris", "Blackman-Harris", 1e-5,
                                                      0.05},
                                         LoneToneCase{"Kaiser", "kaiser:10", 1e-5, 0.05}),
                         testsupport::CaseName());

TEST(TonesFound, AWeakToneBesideAStrongOneShowsOnlyWhereTheSideLobesAllow)
{
    // 60 dB apart and 3 lines apart, a quarter line off their lines, where
    // the rectangle's leakage is near its worst. At 16384 points the
    // window's responses are worked out on two threads.
    for (const int N : {4096, 16384}) {
        const std::vector<double> samples = samplesOf("199.75:1,202.75:0.001", "gaussian:1e-7", N);
        for (const char* window : {"chebyshev:80", "kaiser:9"}) {
            const std::vector<FoundTone> found = tonesIn(window, samples);
            ASSERT_EQ(found.size(), 2u) << window << " N = " << N;
            EXPECT_NEAR(found[0].line, 199.75, 1e-3) << window << " N = " << N;
            EXPECT_NEAR(found[0].amplitude, 1.0, 1e-3) << window << " N = " << N;
            // Inside the strong tone's skirt the weak one is placed to its
            // line and read there, without the scalloping correction.
            EXPECT_NEAR(found[1].line, 202.75, 0.5) << window << " N = " << N;
            EXPECT_NEAR(20 * std::log10(found[1].amplitude / 0.001), 0.0, 2.0)
                << window << " N = " << N;
        }
        const std::vector<FoundTone> rectangle = tonesIn("Rectangle", samples);
        ASSERT_EQ(rectangle.size(), 1u) << "N = " << N;
        EXPECT_NEAR(rectangle[0].line, 199.75, 1e-3) << "N = " << N;
    }
}

// A DC offset is no tone: its lobe about line 0 is taken off before any
// tone is looked for, so nothing is found at the first lines, while a real
// tone past the lobe still is (an offset of 0.1 beside a sine read as a
// tone of 0.164 at line 1).
TEST(TonesFound, AnOffsetIsNoToneAtTheFirstLines)
{
    struct Scene
    {
        const char* list;
        std::vector<double> lines;
    };
    const std::vector<Scene> scenes{{"341.3:0.5,dc:0.1", {341.3}},
                                    {"341.3:0.5,dc:0.25", {341.3}},
                                    {"200.7:0,dc:0.25", {}},
                                    {"341.3:0.5,40.3:0.01,dc:0.1", {341.3, 40.3}}};
    for (const int N : {4096, 16384})
        for (const char* window : {"hft95", "kaiser:24", "Cos2", "Blackman-Harris"})
            for (const Scene& scene : scenes) {
                const std::vector<FoundTone> found =
                    tonesIn(window, samplesOf(scene.list, "gaussian:1e-6", N));
                ASSERT_EQ(found.size(), scene.lines.size())
                    << scene.list << " " << window << " N = " << N << " first at "
                    << (found.empty() ? -1.0 : found.back().line);
                // Within a hundredth of a line: the weak tone is read on what
                // the others' leakage leaves (a flat top places it within
                // 3e-3 line there).
                for (std::size_t i = 0; i < found.size(); ++i)
                    EXPECT_NEAR(found[i].line, scene.lines[i], 0.01)
                        << scene.list << " " << window << " N = " << N;
            }
}

TEST(TonesFound, NoiseAloneGivesNoTone)
{
    int spurious = 0;
    for (std::uint64_t draw = 0; draw < 20; ++draw)
        spurious += int(tonesIn("Cos2", samplesOf("1:0", "gaussian:1", 4096, draw)).size());
    EXPECT_LE(spurious, 1);
}

} // namespace
