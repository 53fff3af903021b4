// The sweep over noise levels: its levels, each delivered as it finishes and
// equal to the study of that level alone, cancellable, strict about ranges.
#include "studies/accuracysweep.h"

#include <gtest/gtest.h>

#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

StudySettings base(int draws)
{
    StudySettings s;
    s.harmonic = 30;
    s.draws = draws;
    s.seed = 42;
    s.windows = {fourier::parseWindowSpec("Rectangle"), fourier::parseWindowSpec("kaiser:8")};
    return s;
}

TEST(AccuracySweep, LevelsRunFromToByStep)
{
    EXPECT_EQ(AccuracySweep::noiseLevels(0, 100, 50), (std::vector<int>{0, 50, 100}));
    EXPECT_EQ(AccuracySweep::noiseLevels(10, 25, 10), (std::vector<int>{10, 20}));
    EXPECT_EQ(AccuracySweep::noiseLevels(7, 7, 1), (std::vector<int>{7}));
    struct Bad
    {
        int from, to, step;
    };
    for (const Bad b : {Bad{-1, 10, 1}, Bad{0, 101, 1}, Bad{20, 10, 1}, Bad{0, 10, 0}}) {
        SCOPED_TRACE(std::to_string(b.from) + ":" + std::to_string(b.to) + ":" +
                     std::to_string(b.step));
        EXPECT_THROW(AccuracySweep::noiseLevels(b.from, b.to, b.step), std::invalid_argument);
    }
}

// The rule's edges, each just inside and just outside: the validator, the
// levels and the quoted rule agree.
TEST(AccuracySweep, NoiseLevelRuleHasOneHome)
{
    struct Row
    {
        int from, to, step;
        bool valid;
    };
    const Row rows[] = {{0, 0, 1, true},      {-1, 0, 1, false},   {100, 100, 1, true},
                        {100, 101, 1, false}, {5, 4, 1, false},    {5, 5, 1, true},
                        {0, 100, 100, true},  {0, 100, 0, false},  {0, 100, -3, false},
                        {0, 100, 1000, true}, {101, 101, 1, false}};
    for (const Row& r : rows) {
        SCOPED_TRACE(std::to_string(r.from) + ":" + std::to_string(r.to) + ":" +
                     std::to_string(r.step));
        EXPECT_EQ(AccuracySweep::validNoiseLevels(r.from, r.to, r.step), r.valid);
        if (r.valid) {
            EXPECT_EQ(AccuracySweep::noiseLevels(r.from, r.to, r.step).front(), r.from);
            continue;
        }
        try {
            AccuracySweep::noiseLevels(r.from, r.to, r.step);
            ADD_FAILURE() << "accepted";
        } catch (const std::invalid_argument& e) {
            EXPECT_NE(std::string(e.what()).find(AccuracySweep::noiseLevelsRule()),
                      std::string::npos)
                << e.what();
        }
    }
    EXPECT_EQ(AccuracySweep::noiseLevelsRule(),
              "FROM:TO:STEP with 0 <= FROM <= TO <= 100 and STEP >= 1");
}

TEST(AccuracySweep, RefusesSettingsAStudyRefuses)
{
    EXPECT_THROW(AccuracySweep(base(5), 0, 10, 5), std::invalid_argument);
}

// Each level arrives once, in order, as the study with that noise level and
// the same seed would give it alone; the RMSE grows with the noise and so
// does the bound.
TEST(AccuracySweep, DeliversEachLevelAsItsOwnStudyWouldGiveIt)
{
    AccuracySweep sweep(base(32), 0, 60, 20);
    std::vector<int> delivered;
    bool finished = false;
    sweep.start([&](const StudyResult& r) { delivered.push_back(r.noise); },
                [&] { finished = true; });
    sweep.wait();
    EXPECT_TRUE(finished);
    EXPECT_EQ(delivered, (std::vector<int>{0, 20, 40, 60}));
    ASSERT_EQ(sweep.results().size(), 4u);
    EXPECT_EQ(sweep.progress().levelsDone, 4);

    StudySettings alone = base(32);
    alone.noise = 40;
    AccuracyStudy study(alone);
    const ComponentAccuracy& own = study.run().windows[1].components[2];
    const ComponentAccuracy& swept = sweep.results()[2].windows[1].components[2];
    EXPECT_EQ(swept.line.rmse, own.line.rmse);
    EXPECT_EQ(swept.amplitude.bias, own.amplitude.bias);

    for (std::size_t level = 1; level < 4; ++level) {
        const ComponentAccuracy& low = sweep.results()[level - 1].windows[0].components[0];
        const ComponentAccuracy& high = sweep.results()[level].windows[0].components[0];
        EXPECT_GT(high.line.bound, low.line.bound) << "level " << level;
        EXPECT_GT(high.line.rmse, low.line.rmse) << "level " << level;
    }
}

// A level cancelled half way is not delivered, and no later level starts.
TEST(AccuracySweep, CancellingStopsTheSweep)
{
    AccuracySweep sweep(base(study::kMaxDraws), 0, 100, 10);
    int delivered = 0;
    bool finished = false;
    sweep.start([&](const StudyResult&) { ++delivered; }, [&] { finished = true; });
    while (sweep.progress().level.done < 20)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    sweep.cancel();
    sweep.wait();
    EXPECT_TRUE(finished);
    EXPECT_EQ(delivered, 0);
    EXPECT_TRUE(sweep.results().empty());
    EXPECT_EQ(sweep.progress().levelsDone, 0);
    EXPECT_LT(sweep.progress().level.done, study::kMaxDraws);
}

} // namespace
