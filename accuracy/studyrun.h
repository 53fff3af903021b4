// StudyRun: one run of the Accuracy page, a study at one noise level or a
// sweep over several, on the analysis's own threads. It plans the run on the
// calling (GUI) thread, so what the analysis refuses is thrown from start()
// before anything changes; the workers only post to this object, and what
// they post after the run has been stopped or replaced is dropped.
//
// It keeps what the run used (its seed and draws per level), whatever the
// page's fields say meanwhile, and its results: one for a study (the draws
// done when cancelled), one per finished level for a sweep.
#pragma once

#include "studies/accuracystudy.h"
#include "studies/accuracysweep.h"
#include "studies/studyprogress.h"

#include <QElapsedTimer>
#include <QObject>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

class StudyRun : public QObject
{
    Q_OBJECT
public:
    // A sweep's noise levels from, from + step, ... not beyond to.
    struct Levels
    {
        int from = 0;
        int to = 0;
        int step = 1;
    };

    explicit StudyRun(QObject* parent);
    // Stops a run and joins its threads, without finished().
    ~StudyRun() override;

    bool running() const { return m_study || m_sweep; }
    // Plans and starts a study of settings, or with levels a sweep. Throws
    // std::invalid_argument as the analysis does, changing nothing; call
    // only when not running().
    void start(const StudySettings& settings, std::optional<Levels> levels);
    // Asks the run to stop; finished() follows when the workers have.
    void cancel();
    // Cancels and joins at once, for a view going away; finished() says so
    // (the user's word for the view is "window").
    void stop();

    // Draws done of the run's total, and the seconds since it started.
    studyprogress::Count progress() const;
    double elapsedSeconds() const;

    // The last run's seed, draws per level and results so far.
    std::uint64_t seed() const { return m_seed; }
    int draws() const { return m_draws; }
    const std::vector<StudyResult>& results() const { return m_results; }

signals:
    // A result arrived: the study's, or a sweep's next level.
    void resultAdded();
    // The run ended; outcome says how ("Done: …", "Cancelled …", an error).
    void finished(const QString& outcome);

private:
    // Posts work to this object's thread; dropped when the run moved on.
    template <class Work> void post(int generation, Work work);
    void studyDone();
    void levelDone(StudyResult result);
    void sweepDone();

    std::unique_ptr<AccuracyStudy> m_study;
    std::unique_ptr<AccuracySweep> m_sweep;
    // Counts runs; work posted by an earlier run finds it moved on.
    int m_generation = 0;
    std::uint64_t m_seed = 0;
    int m_draws = 0;
    std::vector<StudyResult> m_results;
    QElapsedTimer m_clock;
};
