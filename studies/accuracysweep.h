// Accuracy studies over a range of noise levels: the RMSE against the noise
// slider's values from, from+step, ... up to to, every level a study with the
// same settings and seed but its own noise level, each level's result
// delivered as it finishes. Each result's summaries carry that level's
// Cramér–Rao bounds; cramerrao::snrDb gives the same axis in dB.
//
// Threads: the levels run one after another on a thread of the sweep's own,
// each on all the cores its settings ask for. cancel() and progress() may be
// called from any thread; wait() and the destructor belong to the owner, and
// the destructor cancels and joins.
#pragma once

#include "studies/accuracystudy.h"
#include "studies/studyresult.h"

#include <atomic>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct SweepProgress
{
    // Levels finished, of total, and the draws of the level under way.
    int levelsDone = 0;
    int levels = 0;
    StudyProgress level;
};

class AccuracySweep
{
public:
    // The rule for a sweep's noise levels FROM:TO:STEP, owned here:
    // kMinNoiseLevel <= from <= to <= kMaxNoiseLevel and step >= kMinNoiseStep.
    static constexpr int kMinNoiseLevel = 0;
    static constexpr int kMaxNoiseLevel = testsignal::kMaxRange;
    static constexpr int kMinNoiseStep = 1;
    static bool validNoiseLevels(int from, int to, int step);
    // The rule as one line, "FROM:TO:STEP with 0 <= FROM <= TO <= 100 and
    // STEP >= 1", for messages that quote it.
    static std::string noiseLevelsRule();

    // The noise levels from, from + step, ... not beyond to. Throws
    // std::invalid_argument, quoting the rule, unless validNoiseLevels.
    static std::vector<int> noiseLevels(int from, int to, int step);

    // base.noise is replaced by each level; for a tone list, the range of
    // its uniform noise model (studysource::atLevel, which refuses another
    // model). Checks the settings as
    // AccuracyStudy does, throwing the same std::invalid_argument, and works
    // out the first level's plan; the later levels (whose settings differ
    // only in the noise level) are planned on the sweep's thread, sharing
    // the first level's window measurements.
    AccuracySweep(const StudySettings& base, int from, int to, int step);
    // As above, each level drawing only its part, parts[i] for levels()[i]
    // (a share of a sweep split across processes; an empty part draws
    // nothing). Throws std::invalid_argument unless there is a part per level.
    AccuracySweep(const StudySettings& base, int from, int to, int step,
                  std::vector<ChunkRange> parts);
    ~AccuracySweep();
    AccuracySweep(const AccuracySweep&) = delete;
    AccuracySweep& operator=(const AccuracySweep&) = delete;

    const std::vector<int>& levels() const { return m_levels; }

    using LevelDone = std::function<void(const StudyResult&)>;
    // Starts the sweep once (std::logic_error otherwise). levelDone is called
    // on the sweep's thread with each finished level's result, in level
    // order; a cancelled level is not delivered. finished, if given, is
    // called on that thread at the very end. Neither may throw, call wait()
    // or destroy the sweep.
    void start(LevelDone levelDone, std::function<void()> finished = {});
    void cancel();
    SweepProgress progress() const;
    // Joins the sweep's thread; rethrows the first error of a level.
    // std::logic_error before start().
    void wait();
    // The levels delivered, in order; read after wait().
    const std::vector<StudyResult>& results() const { return m_results; }

private:
    void run();
    std::unique_ptr<AccuracyStudy> level(std::size_t index);
    StudySettings levelSettings(std::size_t index) const;
    // Makes study the level under way (null: none), under the mutex.
    void setCurrent(AccuracyStudy* study);

    StudySettings m_base;
    std::vector<int> m_levels;
    std::vector<ChunkRange> m_parts;
    std::unique_ptr<AccuracyStudy> m_first;
    std::shared_ptr<const std::vector<Measurement>> m_measurements;
    std::atomic<bool> m_cancel{false};
    std::atomic<int> m_levelsDone{0};
    // Guards m_current, the level under way, for cancel() and progress().
    mutable std::mutex m_mutex;
    AccuracyStudy* m_current = nullptr;
    LevelDone m_levelDone;
    std::function<void()> m_onFinished;
    std::vector<StudyResult> m_results;
    std::exception_ptr m_error;
    std::thread m_thread;
    bool m_started = false;
};
