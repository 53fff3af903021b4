// The accuracy study on all cores.
//
// BM_StudyThroughput: one study of 1,000 draws under the bench's eight
// windows at N = 2048 (n = 50, m = 30); the counter transforms_per_second is
// draws x windows per second of wall time.
// BM_StudyPlan: what a study does before its first draw (the noise-free
// signal, each window's weights, figures and response table), with the same
// settings; it runs once per study, so once per shard of a split study.
// BM_Merge64: the merge of a 10,000-draw study's 64 shards (same settings)
// from their text: reading all 64 and adding their chunks, in this process;
// the shards are made once, outside the timing.
// BM_StudyEstimators/<count>: the throughput study (1,000 draws, eight
// windows) with the first <count> estimators of the seven (1: ratio alone,
// 7: all); the estimators share each window's one transform per draw.
// BM_ToneStudyThroughput: the throughput study (1,000 draws, eight windows)
// of a tone list instead of the test signal: two tones at N = 2048, one of
// them with a random phase in every draw, gaussian noise and a 16-bit
// quantiser; each draw synthesises the tones anew (the draws share no
// noise-free samples), so it costs more than the bench's signal.
// BM_StudySweep/<levels>: a sweep over the noise levels 0, 5, ... 100 with
// the same eight windows and 1,000 draws per level; the argument takes the
// first <levels> of the 21 levels, so a scaled-down run extrapolates by
// 21 / levels (every level costs the same: the noise only changes values).
#include "studies/accuracystudy.h"
#include "studies/accuracysweep.h"
#include "studies/partialstudy.h"
#include "studies/studymerge.h"
#include "studies/studyshard.h"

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

void BM_ToneStudyThroughput(benchmark::State& state)
{
    StudySettings settings = studySettings();
    settings.source = StudySource{"100.3:1,1000hz:0.25:random", "gaussian:0.001", "16", 2048, 8000};
    for (auto _ : state) {
        AccuracyStudy study(settings);
        benchmark::DoNotOptimize(study.run().windows.data());
    }
    const auto transforms = double(settings.draws) * double(settings.windows.size());
    state.counters["transforms_per_second"] =
        benchmark::Counter(transforms * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ToneStudyThroughput)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_StudyEstimators(benchmark::State& state)
{
    StudySettings settings = studySettings();
    settings.estimators.assign(kEstimatorKinds.begin(), kEstimatorKinds.begin() + state.range(0));
    for (auto _ : state) {
        AccuracyStudy study(settings);
        benchmark::DoNotOptimize(study.run().windows.data());
    }
}
BENCHMARK(BM_StudyEstimators)->Arg(1)->Arg(7)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_StudyPlan(benchmark::State& state)
{
    const StudySettings settings = studySettings();
    for (auto _ : state) {
        AccuracyStudy study(settings);
        benchmark::DoNotOptimize(study.components().data());
    }
}
BENCHMARK(BM_StudyPlan)->Unit(benchmark::kMillisecond)->UseRealTime();

std::vector<std::string> shardTexts(const StudySettings& settings, int count)
{
    std::vector<std::string> texts;
    const int chunks = studyshard::chunkCount(settings.draws);
    for (int i = 1; i <= count; ++i) {
        StudySettings part = settings;
        part.part = studyshard::parts({i, count}, 1, chunks).front();
        AccuracyStudy study(part);
        texts.push_back(
            partialstudy::text(partialstudy::fromResults(settings, {study.run()}, {i, count}, {})));
    }
    return texts;
}

void BM_Merge64(benchmark::State& state)
{
    StudySettings settings = studySettings();
    settings.draws = 10000;
    const std::vector<std::string> texts = shardTexts(settings, 64);
    std::size_t bytes = 0;
    for (const std::string& text : texts)
        bytes += text.size();
    for (auto _ : state) {
        std::vector<ShardFile> files;
        for (const std::string& text : texts)
            files.push_back({"shard", partialstudy::read(text)});
        benchmark::DoNotOptimize(studymerge::merge(files, false).results.data());
    }
    state.counters["megabytes"] = double(bytes) / 1e6;
}
BENCHMARK(BM_Merge64)->Unit(benchmark::kMillisecond)->UseRealTime();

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
