// The accuracy study on all cores.
//
// BM_StudyThroughput: one study of 1,000 draws under the bench's eight
// windows at N = 2048 (n = 50, m = 30); the counter transforms_per_second is
// draws x windows per second of wall time.
// BM_StudyPlan: what a study does before its first draw (the noise-free
// signal, each window's weights, figures and response table), with the same
// settings; it runs once per study, so once per shard of a split study.
// BM_StudySweep/<levels>: a sweep over the noise levels 0, 5, ... 100 with
// the same eight windows and 1,000 draws per level; the argument takes the
// first <levels> of the 21 levels, so a scaled-down run extrapolates by
// 21 / levels (every level costs the same: the noise only changes values).
#include "analysis/accuracystudy.h"
#include "analysis/accuracysweep.h"

#include <benchmark/benchmark.h>

namespace {

StudySettings studySettings()
{
    StudySettings settings;
    settings.noise = 50;
    settings.harmonic = 30;
    settings.draws = 1000;
    settings.seed = 1;
    return settings;
}

void BM_StudyThroughput(benchmark::State& state)
{
    const StudySettings settings = studySettings();
    for (auto _ : state) {
        AccuracyStudy study(settings);
        benchmark::DoNotOptimize(study.run().windows.data());
    }
    const auto transforms = double(settings.draws) * double(settings.windows.size());
    state.counters["transforms_per_second"] =
        benchmark::Counter(transforms * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_StudyThroughput)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_StudyPlan(benchmark::State& state)
{
    const StudySettings settings = studySettings();
    for (auto _ : state) {
        AccuracyStudy study(settings);
        benchmark::DoNotOptimize(study.components().data());
    }
}
BENCHMARK(BM_StudyPlan)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_StudySweep(benchmark::State& state)
{
    const int levels = int(state.range(0));
    for (auto _ : state) {
        AccuracySweep sweep(studySettings(), 0, 5 * (levels - 1), 5);
        sweep.start([](const StudyResult& result) { benchmark::DoNotOptimize(&result); });
        sweep.wait();
    }
    state.counters["levels"] = levels;
}
BENCHMARK(BM_StudySweep)->Arg(3)->Arg(21)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);

} // namespace
