#include "accuracy/studyrun.h"

#include "frmfft/exceptionreport.h"

#include <QString>

StudyRun::StudyRun(QObject* parent) : QObject(parent) {}

// The workers only post to this object, and the study's destructor joins
// them before the QObject goes: nothing runs on a run that is gone. Quietly:
// whoever listens may be going away too.
StudyRun::~StudyRun()
{
    ++m_generation;
    m_study.reset();
    m_sweep.reset();
}

void StudyRun::start(const StudySettings& settings, std::optional<Levels> levels)
{
    std::unique_ptr<AccuracyStudy> study;
    std::unique_ptr<AccuracySweep> sweep;
    if (levels)
        sweep = std::make_unique<AccuracySweep>(settings, levels->from, levels->to, levels->step);
    else
        study = std::make_unique<AccuracyStudy>(settings);
    m_study = std::move(study);
    m_sweep = std::move(sweep);
    const int generation = ++m_generation;
    m_seed = settings.seed;
    m_draws = settings.draws;
    m_results.clear();
    m_clock.start();
    if (m_study) {
        m_study->start([this, generation] { post(generation, [this] { studyDone(); }); });
        return;
    }
    m_sweep->start(
        [this, generation](const StudyResult& result) {
            post(generation, [this, result] { levelDone(result); });
        },
        [this, generation] { post(generation, [this] { sweepDone(); }); });
}

template <class Work> void StudyRun::post(int generation, Work work)
{
    // Called on a worker thread, which this object joins before it is
    // destroyed; Qt drops a queued call whose context object has gone.
    QMetaObject::invokeMethod(
        this,
        [this, generation, work = std::move(work)]() mutable {
            if (generation == m_generation)
                guarded(std::move(work))();
        },
        Qt::QueuedConnection);
}

void StudyRun::studyDone()
{
    QString outcome;
    try {
        const StudyResult& result = m_study->wait();
        m_results = {result};
        emit resultAdded();
        outcome = result.cancelled ? QStringLiteral("Cancelled; the table covers the first %1 "
                                                    "draws.")
                                         .arg(result.drawsUsed)
                                   : QStringLiteral("Done: %1 draws at noise level %2.")
                                         .arg(result.drawsUsed)
                                         .arg(result.noise);
    } catch (const std::exception& e) {
        outcome = QString::fromUtf8(e.what());
    }
    m_study.reset();
    emit finished(outcome);
}

void StudyRun::levelDone(StudyResult result)
{
    m_results.push_back(std::move(result));
    emit resultAdded();
}

void StudyRun::sweepDone()
{
    QString outcome = QStringLiteral("Done: %1 noise levels.").arg(m_results.size());
    try {
        m_sweep->wait();
        if (m_results.size() < m_sweep->levels().size())
            outcome = QStringLiteral("Cancelled after %1 of %2 noise levels.")
                          .arg(m_results.size())
                          .arg(m_sweep->levels().size());
    } catch (const std::exception& e) {
        outcome = QString::fromUtf8(e.what());
    }
    m_sweep.reset();
    emit finished(outcome);
}

void StudyRun::cancel()
{
    if (m_study)
        m_study->cancel();
    if (m_sweep)
        m_sweep->cancel();
}

// The workers stop within a draw, and what they post afterwards finds the
// run moved on.
void StudyRun::stop()
{
    if (!running())
        return;
    ++m_generation;
    m_study.reset();
    m_sweep.reset();
    emit finished(QStringLiteral("Cancelled: the window was closed."));
}

studyprogress::Count StudyRun::progress() const
{
    if (m_study) {
        const StudyProgress now = m_study->progress();
        return {now.done, now.total};
    }
    if (m_sweep)
        return studyprogress::sweepDraws(m_sweep->progress(), m_draws);
    return {};
}

double StudyRun::elapsedSeconds() const
{
    return m_clock.isValid() ? double(m_clock.elapsed()) / 1000.0 : 0.0;
}
