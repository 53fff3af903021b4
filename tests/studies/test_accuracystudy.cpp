// The accuracy study: reproducible for any number of threads, its statistics
// consistent with theory and with the measurement panel, cancellable, and
// strict about its input.
#include "estimation/cramerrao.h"
#include "estimation/measurement.h"
#include "studies/accuracystudy.h"

#include "tests/studies/studybits.h"
#include "tests/support/namedcase.h"
#include "tests/support/threadcount.h"

#include <gtest/gtest.h>

#include <bit>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

using studybits::bitsOf;

using testsupport::PrintTo;

StudySettings settings(int n, int m, int draws, std::uint64_t seed, int threads = 0)
{
    StudySettings s;
    s.noise = n;
    s.harmonic = m;
    s.draws = draws;
    s.seed = seed;
    s.threads = threads;
    return s;
}

std::string where(const WindowAccuracy& w, const ComponentAccuracy& c)
{
    return w.name + ", component " + std::to_string(c.index + 1);
}

// The threads take chunks in whatever order they get to them; the result is
// the same to the last bit for 1, 2 and 8 of them. Another seed changes it.
TEST(AccuracyStudy, SameSeedGivesBitIdenticalResultsForAnyNumberOfThreads)
{
    // 100 draws: six whole chunks and a short one.
    AccuracyStudy one(settings(30, 20, 100, 5, 1));
    const std::vector<std::uint64_t> reference = bitsOf(one.run());
    for (const int threads : {2, 8}) {
        AccuracyStudy many(settings(30, 20, 100, 5, threads));
        EXPECT_EQ(bitsOf(many.run()), reference) << threads << " threads";
    }
    AccuracyStudy otherSeed(settings(30, 20, 100, 6, 2));
    EXPECT_NE(bitsOf(otherSeed.run()), reference);
}

// The bounds of two settings worked by hand for a component of amplitude
// A = 10 over N = 2048 samples:
//   n = 10:  s^2 = 0.6^2 (10^2 - 1) / 12 = 0.36 * 8.25 = 2.97
//            eta = A^2 / (2 s^2) = 100 / 5.94 = 16.835016835...
//            var(line) >= 12 N^2 / ((2 pi)^2 eta N (N^2 - 1))
//                       = 24576 / (39.4784176 * 16.8350168 * 4194303) = 8.81613e-6
//            var(A) >= 2 s^2 / N = 5.94 / 2048 = 0.002900390625, in percent of
//            A squared (x 100): 0.2900390625
//   n = 100: s^2 = 0.36 * 9999 / 12 = 299.97, eta = 100 / 599.94 = 0.16668334
//            var(line) >= 24576 / (39.4784176 * 0.16668334 * 4194303) = 8.90429e-4
//            var(A) >= 100 * 599.94 / 2048 = 29.2939453125 percent^2
TEST(AccuracyStudy, BoundsAreTheCramerRaoFormulaWorkedByHand)
{
    struct Row
    {
        int n;
        double lineBound;
        double amplitudeBound;
        double snrDb;
    };
    for (const Row row : {Row{10, 8.816132436e-06, 0.2900390625, 12.2621355502},
                          Row{100, 8.904293761e-04, 29.2939453125, -7.7810781876}}) {
        SCOPED_TRACE("n " + std::to_string(row.n));
        const double variance = 0.36 * (row.n * row.n - 1) / 12;
        EXPECT_DOUBLE_EQ(cramerrao::noiseVariance(row.n), variance);
        AccuracyStudy study(settings(row.n, 0, 10, 1));
        for (const StudyComponent& c : study.components()) {
            EXPECT_NEAR(c.lineBound, row.lineBound, 1e-9 * row.lineBound);
            EXPECT_NEAR(c.amplitudeBound, row.amplitudeBound, 1e-12 * row.amplitudeBound);
            EXPECT_NEAR(cramerrao::snrDb(c.truth, row.n), row.snrDb, 1e-9);
        }
    }
}

// Without spread in the noise (n = 0, and n = 1 where every R is 0) the
// bounds are 0, the SNR infinite, and the efficiency is not defined.
TEST(AccuracyStudy, NoiseWithoutSpreadHasZeroBoundsAndNoEfficiency)
{
    for (const int n : {0, 1}) {
        SCOPED_TRACE("n " + std::to_string(n));
        AccuracyStudy study(settings(n, 30, 10, 1));
        const StudyResult& r = study.run();
        for (const WindowAccuracy& w : r.windows)
            for (const ComponentAccuracy& c : w.components) {
                SCOPED_TRACE(where(w, c));
                EXPECT_EQ(c.line.bound, 0.0);
                EXPECT_EQ(c.amplitude.bound, 0.0);
                EXPECT_FALSE(c.line.efficiency.has_value());
                EXPECT_FALSE(c.amplitude.efficiency.has_value());
                EXPECT_TRUE(std::isinf(cramerrao::snrDb(c.truth, n)));
            }
    }
}

struct Setting
{
    const char* name;
    int n;
    int m;
};

class AccuracyStudyTable : public ::testing::TestWithParam<Setting>
{
};

// No estimator beats the bound: every RMSE is at least 0.9 sqrt(CRB) (the
// margin covers the RMSE's own sampling error at 300 draws, about 4 %), so
// every efficiency is at most 1 / 0.81.
TEST_P(AccuracyStudyTable, RmseIsNeverBelowTheBound)
{
    const Setting s = GetParam();
    AccuracyStudy study(settings(s.n, s.m, 300, 11));
    const StudyResult& r = study.run();
    ASSERT_EQ(r.windows.size(), 8u);
    for (const WindowAccuracy& w : r.windows)
        for (const ComponentAccuracy& c : w.components) {
            SCOPED_TRACE(where(w, c));
            EXPECT_EQ(c.misses, 0);
            EXPECT_EQ(c.line.count, 300);
            EXPECT_GE(c.line.rmse, 0.9 * std::sqrt(c.line.bound));
            EXPECT_GE(c.amplitude.rmse, 0.9 * std::sqrt(c.amplitude.bound));
            ASSERT_TRUE(c.line.efficiency.has_value());
            EXPECT_LE(*c.line.efficiency, 1 / 0.81);
            EXPECT_LE(*c.amplitude.efficiency, 1 / 0.81);
        }
}

INSTANTIATE_TEST_SUITE_P(Settings, AccuracyStudyTable,
                         ::testing::Values(Setting{"lowNoiseNoHarmonic", 5, 0},
                                           Setting{"middle", 40, 30},
                                           Setting{"fullNoiseTopHarmonic", 100, 100}),
                         testsupport::CaseName());

// Two studies with different seeds measure the same RMSE: they agree within
// 3 combined standard errors sqrt(se1^2 + se2^2), and so do their biases.
// The windows see the same noise, so their comparisons are not independent:
// one unlucky pair of seeds fails them together (seeds 101 and 202 differ by
// 3.4 standard errors in the third component's amplitude, in every window).
TEST(AccuracyStudy, IndependentSeedsAgreeWithinTheirStandardErrors)
{
    AccuracyStudy first(settings(40, 30, 300, 1));
    AccuracyStudy second(settings(40, 30, 300, 2));
    const StudyResult& a = first.run();
    const StudyResult& b = second.run();
    ASSERT_EQ(a.windows.size(), b.windows.size());
    auto agree = [](const ErrorSummary& x, const ErrorSummary& y, const char* what) {
        SCOPED_TRACE(what);
        EXPECT_GT(x.rmseError, 0.0);
        EXPECT_NEAR(x.rmse, y.rmse, 3 * std::hypot(x.rmseError, y.rmseError));
        EXPECT_NEAR(x.bias, y.bias, 3 * std::hypot(x.biasError, y.biasError));
    };
    for (std::size_t w = 0; w < a.windows.size(); ++w)
        for (std::size_t c = 0; c < a.windows[w].components.size(); ++c) {
            SCOPED_TRACE(where(a.windows[w], a.windows[w].components[c]));
            agree(a.windows[w].components[c].line, b.windows[w].components[c].line, "line");
            agree(a.windows[w].components[c].amplitude, b.windows[w].components[c].amplitude,
                  "amplitude");
        }
}

// The standard errors are what they claim: over 60 seeds the spread of the
// bias and of the RMSE matches the mean standard error reported for them.
// The sample standard deviation of 60 values scatters by about 9 %, so the
// ratio must lie within 0.7 .. 1.3.
TEST(AccuracyStudy, StandardErrorsMatchTheSpreadOverSeeds)
{
    constexpr int kSeeds = 60;
    struct Spread
    {
        std::vector<double> values;
        double meanError = 0;
        void add(double value, double error)
        {
            values.push_back(value);
            meanError += error / kSeeds;
        }
        double ratio() const
        {
            double mean = 0;
            for (const double v : values)
                mean += v / kSeeds;
            double sum = 0;
            for (const double v : values)
                sum += (v - mean) * (v - mean);
            return std::sqrt(sum / (kSeeds - 1)) / meanError;
        }
    };
    Spread lineBias, lineRmse, amplitudeBias, amplitudeRmse;
    for (int seed = 0; seed < kSeeds; ++seed) {
        StudySettings s = settings(40, 30, 50, std::uint64_t(5000 + seed));
        s.windows = {fourier::parseWindowSpec("Cos2")};
        AccuracyStudy study(s);
        const ComponentAccuracy& c = study.run().windows[0].components[2];
        lineBias.add(c.line.bias, c.line.biasError);
        lineRmse.add(c.line.rmse, c.line.rmseError);
        amplitudeBias.add(c.amplitude.bias, c.amplitude.biasError);
        amplitudeRmse.add(c.amplitude.rmse, c.amplitude.rmseError);
    }
    for (const auto& [name, spread] :
         {std::pair{"line bias", lineBias}, std::pair{"line RMSE", lineRmse},
          std::pair{"amplitude bias", amplitudeBias}, std::pair{"amplitude RMSE", amplitudeRmse}}) {
        SCOPED_TRACE(name);
        EXPECT_GT(spread.ratio(), 0.7);
        EXPECT_LT(spread.ratio(), 1.3);
    }
}

// What the measurement panel shows for the noise-free signal under window:
// its frequency error in lines and amplitude error in percent.
struct PanelErrors
{
    double line;
    double amplitude;
};

std::vector<PanelErrors> panelErrors(const fourier::WindowSpec& window, int m,
                                     const std::vector<StudyComponent>& components)
{
    TFastFourier fft;
    fft.SetSpectrumSize(testsignal::kSamples);
    if (window.family == fourier::WindowFamily::Bench) {
        fft.SetWeightingWindow(window.bench);
    } else if (window.family == fourier::WindowFamily::None) {
        fft.SetWeightingWindow(static_cast<TFastFourierWgtWin>(255));
    } else {
        fft.SetWeightingWindow(TFastFourierWgtWin::fwUserDef);
        const auto weights = fourier::windowSpecWeights(window, std::size_t(testsignal::kSamples));
        for (std::size_t i = 0; i < weights.size(); ++i)
            fft.UserWindow()[i] = double(weights[i]);
    }
    for (int i = 1; i <= testsignal::kSamples; ++i)
        fft.SetSampleReal(i, testsignal::sample(i, m, 0, 0));
    fft.RunForward();
    Measurement panel;
    panel.update(fft, m, -1);
    std::vector<PanelErrors> errors;
    for (const StudyComponent& c : components) {
        const ComponentRow& row = panel.rows()[std::size_t(c.index)];
        EXPECT_EQ(row.state, ComponentRow::State::Estimated);
        // The panel's own formula, as panelformat prints it.
        errors.push_back({row.estimatedLine - row.trueLine,
                          (row.estimatedAmplitude / row.truth.amplitude - 1) * 100});
    }
    return errors;
}

// Without noise every draw is the same signal: the RMSE is the bias alone,
// and the bias is the error the measurement panel shows for that signal,
// for the bench's windows, no window and designed ones.
TEST(AccuracyStudy, WithoutNoiseRmseIsTheBiasIsThePanelsError)
{
    for (const int m : {0, 8, 50, 77}) {
        SCOPED_TRACE("m " + std::to_string(m));
        StudySettings s = settings(0, m, 20, 3);
        for (const char* text : {"none", "kaiser:8.6", "chebyshev:100", "tukey:0.5", "hft95"})
            s.windows.push_back(fourier::parseWindowSpec(text));
        AccuracyStudy study(s);
        const StudyResult& r = study.run();
        for (const WindowAccuracy& w : r.windows) {
            const auto panel = panelErrors(w.window, m, study.components());
            for (std::size_t c = 0; c < w.components.size(); ++c) {
                const ComponentAccuracy& a = w.components[c];
                SCOPED_TRACE(where(w, a));
                EXPECT_DOUBLE_EQ(a.line.bias, panel[c].line);
                EXPECT_DOUBLE_EQ(a.amplitude.bias, panel[c].amplitude);
                EXPECT_DOUBLE_EQ(a.line.rmse, std::abs(a.line.bias));
                EXPECT_DOUBLE_EQ(a.amplitude.rmse, std::abs(a.amplitude.bias));
                EXPECT_EQ(a.line.biasError, 0.0);
                EXPECT_EQ(a.line.rmseError, 0.0);
            }
        }
    }
}

// A little noise leaves the estimator's bias where it is without noise: the
// biases at n = 2 (the least noise with any spread) agree with those at
// n = 0 within 3 standard errors. Not so for the rectangle: its cosine lies
// 0.03 lines from a line, where the rectangle's neighbouring lines sit near
// the nulls of its response; noise can only add magnitude there, so the
// ratio the offset is read from, and with it the bias, moves in proportion
// to the noise's spread rather than its variance.
TEST(AccuracyStudy, BiasWithLittleNoiseIsTheNoiseFreeBias)
{
    StudySettings cleanSettings = settings(0, 0, 10, 1);
    cleanSettings.windows.erase(cleanSettings.windows.begin());
    ASSERT_NE(cleanSettings.windows.front().bench, TFastFourierWgtWin::fwRectangle);
    for (const int m : {0, 30}) {
        SCOPED_TRACE("m " + std::to_string(m));
        cleanSettings.harmonic = m;
        StudySettings noisySettings = cleanSettings;
        noisySettings.noise = 2;
        noisySettings.draws = 400;
        noisySettings.seed = 17;
        AccuracyStudy clean(cleanSettings);
        AccuracyStudy noisy(noisySettings);
        const StudyResult& a = clean.run();
        const StudyResult& b = noisy.run();
        for (std::size_t w = 0; w < a.windows.size(); ++w)
            for (std::size_t c = 0; c < a.windows[w].components.size(); ++c) {
                const ComponentAccuracy& x = a.windows[w].components[c];
                const ComponentAccuracy& y = b.windows[w].components[c];
                SCOPED_TRACE(where(a.windows[w], x));
                EXPECT_GT(y.line.biasError, 0.0);
                EXPECT_NEAR(y.line.bias, x.line.bias, 3 * y.line.biasError);
                EXPECT_NEAR(y.amplitude.bias, x.amplitude.bias, 3 * y.amplitude.biasError);
            }
    }
}

// The study estimates what the panel estimates: components that are absent
// (m = 0) or overlap (m = 8 puts the variable sine within 2 lines of the
// fixed one; m = 50 onto the cosine) are left out.
TEST(AccuracyStudy, EstimatesExactlyThePanelsComponents)
{
    struct Row
    {
        int m;
        std::vector<int> indexes;
    };
    for (const Row& row : {Row{0, {0, 1}}, Row{8, {0}}, Row{50, {1}}, Row{30, {0, 1, 2}}}) {
        SCOPED_TRACE("m " + std::to_string(row.m));
        AccuracyStudy study(settings(10, row.m, 10, 1));
        std::vector<int> indexes;
        for (const StudyComponent& c : study.components())
            indexes.push_back(c.index);
        EXPECT_EQ(indexes, row.indexes);
    }
}

ComponentRow row(ComponentRow::State state, int overlapsWith = -1)
{
    return {testsignal::Component{}, state, overlapsWith, 0.0, 0.0, 0.0};
}

TEST(AccuracyStudy, RefusesSettingsWithNothingToEstimate)
{
    using State = ComponentRow::State;
    const std::array<ComponentRow, 3> none{row(State::Overlapping, 1), row(State::Overlapping, 0),
                                           row(State::Absent)};
    try {
        AccuracyStudy::estimableComponents(none);
        FAIL() << "no exception";
    } catch (const std::invalid_argument& e) {
        const std::string message = e.what();
        EXPECT_NE(message.find("No component"), std::string::npos) << message;
        EXPECT_NE(message.find("component 1 overlaps component 2"), std::string::npos) << message;
        EXPECT_NE(message.find("component 3 is absent"), std::string::npos) << message;
    }
    const std::array<ComponentRow, 3> one{row(State::Overlapping), row(State::Unmeasured),
                                          row(State::Absent)};
    EXPECT_EQ(AccuracyStudy::estimableComponents(one), std::vector<int>{1});
}

TEST(AccuracyStudy, RefusesBadInputNamingTheAcceptedRange)
{
    struct Bad
    {
        StudySettings settings;
        const char* range;
    };
    StudySettings noWindows = settings(1, 1, 10, 1);
    noWindows.windows.clear();
    StudySettings userDefined = settings(1, 1, 10, 1);
    userDefined.windows = {{fourier::WindowFamily::Bench, TFastFourierWgtWin::fwUserDef, 0}};
    StudySettings badKaiser = settings(1, 1, 10, 1);
    badKaiser.windows = {{fourier::WindowFamily::Kaiser, TFastFourierWgtWin::fwRectangle, 500}};
    for (const Bad& bad :
         {Bad{settings(1, 1, 9, 1), "10 .. 100000"}, Bad{settings(1, 1, 100001, 1), "10 .. 100000"},
          Bad{settings(-1, 1, 10, 1), "0 .. 100"}, Bad{settings(101, 1, 10, 1), "0 .. 100"},
          Bad{settings(1, -1, 10, 1), "0 .. 100"}, Bad{settings(1, 101, 10, 1), "0 .. 100"},
          Bad{settings(1, 1, 10, 1, -1), "one per core"}, Bad{noWindows, "at least one window"}}) {
        SCOPED_TRACE(bad.range);
        try {
            AccuracyStudy study(bad.settings);
            ADD_FAILURE() << "accepted";
        } catch (const std::invalid_argument& e) {
            EXPECT_NE(std::string(e.what()).find(bad.range), std::string::npos) << e.what();
        }
    }
}

// The cancel flag is read before every draw and a draw takes a few
// milliseconds, so cancel() and wait() return within 100 ms. The test allows
// 400 ms on top for a machine busy with other builds, where a worker may wait
// that long for a core; that is scheduling, not the study. Afterwards no
// thread of the study is left, and the result covers whole chunks from draw 0.
TEST(AccuracyStudy, CancellingStopsPromptlyAndLeavesNoThread)
{
    const int before = testsupport::threadsRunning();
    AccuracyStudy study(settings(50, 30, study::kMaxDraws, 1, 2));
    int finishedCalls = 0;
    study.start([&] { ++finishedCalls; });
    while (study.progress().done < 40)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    const auto start = std::chrono::steady_clock::now();
    study.cancel();
    const StudyResult& r = study.wait();
    const auto elapsed = std::chrono::steady_clock::now() - start;
    EXPECT_LT(elapsed, std::chrono::milliseconds(100 + 400));
    EXPECT_EQ(testsupport::threadsRunning(), before);
    EXPECT_EQ(finishedCalls, 1);
    EXPECT_TRUE(study.finished());
    EXPECT_TRUE(r.cancelled);
    EXPECT_LT(r.drawsUsed, study::kMaxDraws);
    EXPECT_EQ(r.drawsUsed % AccuracyStudy::kChunkDraws, 0);
    EXPECT_LE(r.drawsUsed, study.progress().done);
    EXPECT_EQ(r.windows.front().components.front().line.count, r.drawsUsed);
}

TEST(AccuracyStudy, DestroyingARunningStudyStopsIt)
{
    const int before = testsupport::threadsRunning();
    const auto start = std::chrono::steady_clock::now();
    {
        AccuracyStudy study(settings(50, 30, study::kMaxDraws, 1, 8));
        study.start();
        while (study.progress().done < 20)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    EXPECT_EQ(testsupport::threadsRunning(), before);
}

TEST(AccuracyStudy, RunsOnceAndIsWaitedForOnlyAfterStarting)
{
    AccuracyStudy study(settings(5, 5, 10, 1));
    EXPECT_THROW(study.wait(), std::logic_error);
    const StudyResult& r = study.run();
    EXPECT_FALSE(r.cancelled);
    EXPECT_EQ(r.drawsUsed, 10);
    EXPECT_EQ(study.progress().done, 10);
    EXPECT_THROW(study.start(), std::logic_error);
}

} // namespace
