// The accuracy study of a tone list: reproducible for any number of threads,
// its components the listed tones with the bounds of the list's noise, no
// efficiency where there is no noise, a sweep over the uniform model's range,
// and strict about the list's text.
#include "studies/accuracystudy.h"
#include "studies/accuracysweep.h"
#include "studies/records.h"
#include "studies/studysource.h"

#include "tests/studies/studybits.h"
#include "tests/support/namedcase.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

namespace {

using studybits::bitsOf;

using testsupport::PrintTo;

constexpr int kStudySize = 1024;

// The base case that the tests alter field by field. Two tones lie between lines and one on a
// line, and three windows times two estimators make six results per run. An empty quantize text
// means no quantiser.
StudySettings toneSettings(const std::string& noise, const std::string& quantize = {})
{
    StudySettings s;
    s.source = StudySource{"100.3:1,180.7:0.25,1000hz:0.5", noise, quantize, kStudySize, 8000};
    s.windows = {fourier::parseWindowSpec("Hamming"), fourier::parseWindowSpec("kaiser:8.6"),
                 fourier::parseWindowSpec("Rectangle")};
    s.estimators = {EstimatorKind::ratio, EstimatorKind::lobeFit};
    s.draws = 64;
    s.seed = 3;
    s.threads = 2;
    return s;
}

// Returns the message with which the constructor refuses the settings; run() is never called, so a
// refusal that came only while drawing would not count. If the settings are accepted the test is
// marked failed and an empty string comes back. An exception of another type passes through to
// GoogleTest, which fails the test.
std::string studyRefusal(const StudySettings& settings)
{
    try {
        AccuracyStudy study(settings);
    } catch (const std::invalid_argument& e) {
        return e.what();
    }
    ADD_FAILURE() << "accepted";
    return {};
}

// Results are compared as bit patterns, so even a last-digit change from summing in another order
// fails. The 100 draws do not divide evenly among 8 threads.
TEST(ToneStudy, SameSeedGivesBitIdenticalResultsForAnyNumberOfThreads)
{
    StudySettings settings = toneSettings("gaussian:0.01", "14");
    settings.draws = 100;
    settings.threads = 1;
    AccuracyStudy one(settings);
    const std::vector<std::uint64_t> reference = bitsOf(one.run());
    for (const int threads : {2, 8}) {
        settings.threads = threads;
        AccuracyStudy many(settings);
        EXPECT_EQ(bitsOf(many.run()), reference) << threads << " threads";
    }
    // The thread count stays at 8, which the loop has shown to make no difference, so only the
    // seed can change the bits. Without this check, a run that ignored its seed would pass.
    settings.seed = 4;
    AccuracyStudy otherSeed(settings);
    EXPECT_NE(bitsOf(otherSeed.run()), reference);
}

// The bounds of a tone of amplitude A in noise of variance s^2 over N
// samples, written out here from Rife and Boorstyn's formula: lines^2 and
// percent^2.
double lineBound(double a, long double variance)
{
    const long double N = kStudySize;
    const long double eta = a * a / (2 * variance);
    return double(12 * N * N /
                  (4 * std::numbers::pi_v<long double> * std::numbers::pi_v<long double> * eta * N *
                   (N * N - 1)));
}

// The variance of the amplitude, 2 s^2 / N, taken relative to a^2 and scaled by 100^2. For a =
// 0.25 and variance 1e-4 this is 2 / 64 = 0.03125 percent^2, 16 times that of a tone of amplitude
// 1.
double amplitudeBound(double a, long double variance)
{
    return double(100.0L * 100.0L * 2 * variance / (a * a * kStudySize));
}

// One row of the bounds table: the noise and quantiser texts given to the study, and the variance
// they should amount to, worked out by hand so that the expected bounds do not lean on the code
// under test.
struct NoiseCase
{
    const char* name;
    const char* noise;
    const char* quantize;
    // The noise variance per sample the bounds are of.
    long double variance;
};

class ToneStudyBounds : public testing::TestWithParam<NoiseCase>
{
};

// The bounds depend on the settings alone, so they can be read from a constructed study without
// running it.
TEST_P(ToneStudyBounds, AreThoseOfTheListsNoiseForEachListedTone)
{
    const NoiseCase row = GetParam();
    const AccuracyStudy study(toneSettings(row.noise, row.quantize));
    const std::vector<StudyComponent>& components = study.components();
    // Stops the test here on a wrong count, since the loop below indexes three components.
    ASSERT_EQ(components.size(), 3u);
    const double amplitudes[] = {1, 0.25, 0.5};
    const double lines[] = {100.3, 180.7, 128};
    const char* names[] = {"tone 1 at line 100.3", "tone 2 at line 180.7",
                           "tone 3 at 1000 Hz (line 128)"};
    for (std::size_t t = 0; t < 3; ++t) {
        SCOPED_TRACE(names[t]);
        EXPECT_EQ(components[t].index, int(t));
        EXPECT_EQ(components[t].name, names[t]);
        EXPECT_EQ(components[t].trueLine, lines[t]);
        EXPECT_EQ(components[t].truth.amplitude, amplitudes[t]);
        // The bounds are compared to within a few units in the last place, because the study may
        // round its arithmetic differently; the line and amplitude above must match exactly.
        EXPECT_DOUBLE_EQ(components[t].lineBound, lineBound(amplitudes[t], row.variance));
        EXPECT_DOUBLE_EQ(components[t].amplitudeBound, amplitudeBound(amplitudes[t], row.variance));
    }
}

// Variances of independent noise add, as in the third row. In the last row 8 bits over +-2 give a
// step of 4 / 256 = 2 / 128, and the step squared over 12 is about 2.03e-5.
INSTANTIATE_TEST_SUITE_P(
    Table, ToneStudyBounds,
    testing::Values(NoiseCase{"gaussian", "gaussian:0.01", "", 1e-4L},
                    // 0.6^2 (N^2 - 1) / 12 for the bench's uniform noise at N = 10.
                    NoiseCase{"uniform", "uniform:10", "", 0.36L * 99 / 12},
                    // Quantisation as white noise: a step of 2 / 2^12 over +-1.
                    NoiseCase{"gaussian_and_quantiser", "gaussian:0.01", "12",
                              1e-4L + 1.0L / (2048.0L * 2048.0L * 12)},
                    NoiseCase{"quantiser_alone_with_a_full_scale", "none", "8:2",
                              (2.0L / 128) * (2.0L / 128) / 12}),
    testsupport::CaseName());

// Without noise the bound is 0: no efficiency is defined, and the records
// leave it empty rather than writing NaN or infinity.
TEST(ToneStudy, WithoutNoiseTheBoundIsZeroAndEfficiencyHasNoValue)
{
    StudySettings settings = toneSettings("none");
    settings.draws = 16;
    AccuracyStudy study(settings);
    const StudyResult& result = study.run();
    // Three windows times two estimators; an empty result would let the loops below pass without
    // checking anything.
    ASSERT_EQ(result.windows.size(), 6u);
    for (const WindowAccuracy& w : result.windows)
        for (const ComponentAccuracy& c : w.components) {
            EXPECT_EQ(c.line.bound, 0.0);
            EXPECT_EQ(c.amplitude.bound, 0.0);
            EXPECT_FALSE(c.line.efficiency.has_value());
            EXPECT_FALSE(c.amplitude.efficiency.has_value());
        }
    for (const records::Record& record : records::studyRecords(result, settings.seed)) {
        for (const records::Field& field : record) {
            // Fields holding text, integers or nothing give a null pointer here and are passed
            // over.
            if (const double* value = std::get_if<double>(&field.value)) {
                EXPECT_TRUE(std::isfinite(*value)) << field.name;
            }
            // Matching the end of the name catches the line's and the amplitude's efficiency
            // alike, whatever prefix they carry.
            if (field.name.ends_with("efficiency")) {
                EXPECT_TRUE(std::holds_alternative<std::monostate>(field.value)) << field.name;
            }
        }
        EXPECT_EQ(std::get<std::string>(record[2].value), "none");
        EXPECT_EQ(record[2].name, "noise_model");
    }
}

// In white Gaussian noise the lobe fit under the rectangle is near the
// bound, and no estimator beats it by more than the draws' spread allows;
// random phases (the list's default in a study) make the ratio's bias, which
// depends on the phase, average out below its noise-free worst case.
TEST(ToneStudy, RmseInGaussianNoiseIsNearTheBound)
{
    StudySettings settings = toneSettings("gaussian:0.05");
    // A single tone, so that no neighbour's leakage adds to the error.
    settings.source->tones = "100.3:1";
    // With 400 draws an RMSE scatters by about 1 / sqrt(800), or 3.5 percent, and its square by
    // twice that, so limits of 0.8 and 1.2 leave room for chance.
    settings.draws = 400;
    AccuracyStudy study(settings);
    const StudyResult& result = study.run();
    for (const WindowAccuracy& w : result.windows) {
        const ComponentAccuracy& c = w.components.front();
        SCOPED_TRACE(w.name + " " + std::string(estimatorkind::name(w.estimator)));
        EXPECT_EQ(c.misses, 0);
        ASSERT_TRUE(c.line.efficiency.has_value());
        EXPECT_LT(*c.line.efficiency, 1.2);
        EXPECT_LT(*c.amplitude.efficiency, 1.2);
        // Only this pair has a lower limit: a tapered window gives up part of the signal-to-noise
        // ratio, and the ratio carries a bias of its own.
        if (w.estimator == EstimatorKind::lobeFit && w.name == "Rectangle") {
            EXPECT_GT(*c.line.efficiency, 0.8);
            EXPECT_GT(*c.amplitude.efficiency, 0.8);
        }
    }
}

TEST(ToneStudy, OverlappingTonesAreLeftOutAndNoToneLeftIsRefused)
{
    StudySettings settings = toneSettings("gaussian:0.01");
    settings.source->tones = "100.3:1,101.5:0.5,300.2:0.5,0.4:1";
    const AccuracyStudy study(settings);
    ASSERT_EQ(study.components().size(), 1u);
    // Index and name keep the tone's place in the list as written, counted from 0 and from 1;
    // leaving tones out does not renumber the rest.
    EXPECT_EQ(study.components().front().index, 2);
    EXPECT_EQ(study.components().front().name, "tone 3 at line 300.2");

    settings.source->tones = "100.3:1,101.5:0.5,300:0";
    const std::string message = studyRefusal(settings);
    // The whole message is compared: it gives a reason for each tone in list order, and an overlap
    // is reported from both sides.
    EXPECT_EQ(message, "No tone of the list can be estimated: tone 1 overlaps tone 2; tone 2 "
                       "overlaps tone 1; tone 3 has amplitude 0");
}

// A source the study must refuse, and a fragment its message must contain to show which field was
// at fault.
struct BadSource
{
    const char* name;
    StudySource source;
    const char* says;
};

class ToneStudyRefuses : public testing::TestWithParam<BadSource>
{
};

TEST_P(ToneStudyRefuses, ATextItCannotDrawNamingIt)
{
    StudySettings settings = toneSettings("none");
    settings.source = GetParam().source;
    const std::string message = studyRefusal(settings);
    // If the source was accepted the message is empty, so this check fails as well.
    EXPECT_NE(message.find(GetParam().says), std::string::npos) << message;
}

INSTANTIATE_TEST_SUITE_P(
    Table, ToneStudyRefuses,
    testing::Values(
        BadSource{"tones", {"100.3:x", "none", "", kStudySize, 1000}, "the tone list: "},
        BadSource{"no_tone", {"", "none", "", kStudySize, 1000}, "the tone list: "},
        BadSource{"noise", {"100.3:1", "pink:3", "", kStudySize, 1000}, "the noise model: "},
        BadSource{
            "noise_range", {"100.3:1", "uniform:101", "", kStudySize, 1000}, "the noise model: "},
        BadSource{"quantiser", {"100.3:1", "none", "30", kStudySize, 1000}, "the quantiser: "},
        BadSource{"size", {"100.3:1", "none", "", 1000, 1000}, "size 1000"},
        BadSource{"rate", {"100.3:1", "none", "", kStudySize, -5}, "sample rate"},
        BadSource{
            "beyond_nyquist", {"600:1", "none", "", kStudySize, 1000}, "tone 1 lies at line"}),
    testsupport::CaseName());

// A sweep of a tone list varies the range of its uniform model: each level
// is the study of the list at uniform:LEVEL, and the records say so.
TEST(ToneStudySweep, VariesTheUniformModelsRange)
{
    // Range 5 is not among the swept levels, so a sweep that kept the list's own range would not
    // match.
    StudySettings settings = toneSettings("uniform:5");
    settings.draws = 32;
    settings.windows.resize(1);
    // From 0 to 20 in steps of 10, both ends included: levels 0, 10 and 20.
    AccuracySweep sweep(settings, 0, 20, 10);
    sweep.start([](const StudyResult&) {});
    // The results are read only after the sweep has finished.
    sweep.wait();
    ASSERT_EQ(sweep.results().size(), 3u);
    for (std::size_t l = 0; l < 3; ++l) {
        const int level = int(l) * 10;
        StudySettings alone = settings;
        alone.source->noiseModel = "uniform:" + std::to_string(level);
        AccuracyStudy study(alone);
        const StudyResult& result = sweep.results()[l];
        // A level must equal a separate study with the same seed bit for bit, so its draws cannot
        // depend on its place in the sweep.
        EXPECT_EQ(bitsOf(result), bitsOf(study.run())) << "level " << level;
        EXPECT_EQ(result.noise, level);
        EXPECT_EQ(std::get<std::string>(records::studyRecords(result, 3).front()[2].value),
                  "uniform:" + std::to_string(level));
    }
    // Range 0 is no noise, hence a bound of exactly 0. By the formula in the bounds table the
    // variance is 2.97 at 10 and 11.97 at 20, so the bound grows about fourfold.
    EXPECT_EQ(sweep.results()[0].windows[0].components[0].line.bound, 0.0);
    EXPECT_GT(sweep.results()[2].windows[0].components[0].line.bound,
              sweep.results()[1].windows[0].components[0].line.bound);
}

// The refusal must come from the constructor, before anything is started; the failure line is
// reached only if construction succeeds.
TEST(ToneStudySweep, RefusesAListWithoutUniformNoise)
{
    for (const char* noise : {"gaussian:0.01", "none"}) {
        try {
            AccuracySweep sweep(toneSettings(noise), 0, 20, 10);
            ADD_FAILURE() << noise << " swept";
        } catch (const std::invalid_argument& e) {
            EXPECT_NE(std::string(e.what()).find("A sweep varies the range N of the uniform noise "
                                                 "model (uniform:N); the noise model " +
                                                 std::string(noise) + " has no level to vary"),
                      std::string::npos)
                << e.what();
        }
    }
}

// The rates 44100.1 and 1.0 / 3 check that numbers are written with enough digits: six digits
// would turn 1.0 / 3 into 0.333333, which reads back as another double.
TEST(StudySourceText, ReadsBackEveryField)
{
    for (const StudySource& source :
         {StudySource{"100.3:1,1000hz:0.5:90:-60/-70,dc:0.01", "uniform:30", "12:0.5", 4096,
                      44100.1},
          StudySource{"7:1e-3:random", "gaussian:1e-05", "", 64, 1.0 / 3}}) {
        const std::string line = studysource::text(source);
        EXPECT_EQ(studysource::read(line), source) << line;
    }
    // Pins the format itself, since a round trip would still pass if writer and reader changed
    // together. An empty quantiser is written as none.
    EXPECT_EQ(studysource::text({"100.3:1", "none", "", 2048, 1000}),
              "tones 100.3:1 | noise none | quantize none | size 2048 | rate 1000");
    // Refused are an empty text, missing fields, a number with a trailing letter and a surplus
    // field.
    for (const char* bad : {"", "tones 1:1 | noise none",
                            "tones 1:1 | noise none | quantize none "
                            "| size 2k | rate 1000",
                            "tones 1:1 | noise none | quantize none | size 64 | rate 1000 | x"}) {
        EXPECT_THROW(studysource::read(bad), std::invalid_argument) << bad;
    }
}

} // namespace
