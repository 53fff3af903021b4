/*
 * Runs one study per noise level, in rising order, on a single thread of its own. The constructor
 * builds all the studies, so settings they refuse throw before any thread exists. After start(),
 * run() publishes each completed level, and wait() joins the thread and passes on a stored
 * exception.
 */
#include "analysis/accuracysweep.h"

#include <stdexcept>
#include <string>

std::vector<int> AccuracySweep::noiseLevels(int from, int to, int step)
{
    if (from < 0 || to > testsignal::kMaxRange || from > to || step < 1)
        throw std::invalid_argument("The noise levels " + std::to_string(from) + ":" +
                                    std::to_string(to) + ":" + std::to_string(step) +
                                    " are not FROM:TO:STEP with 0 <= FROM <= TO <= " +
                                    std::to_string(testsignal::kMaxRange) + " and STEP >= 1");
    std::vector<int> levels;
    // The upper limit is included only when a step lands on it: 0:10:4 gives 0, 4 and 8.
    for (int n = from; n <= to; n += step)
        levels.push_back(n);
    return levels;
}

AccuracySweep::AccuracySweep(const StudySettings& base, int from, int to, int step)
    : m_levels(noiseLevels(from, to, step))
{
    for (const int n : m_levels) {
        StudySettings settings = base;
        settings.noise = n;
        m_studies.push_back(std::make_unique<AccuracyStudy>(std::move(settings)));
    }
}

AccuracySweep::~AccuracySweep()
{
    // The thread uses this object's members, so it must end before they go; cancelling first keeps
    // the join from waiting for the remaining levels.
    cancel();
    if (m_thread.joinable())
        m_thread.join();
}

void AccuracySweep::start(LevelDone levelDone, std::function<void()> finished)
{
    if (m_started)
        throw std::logic_error("An accuracy sweep runs only once");
    m_started = true;
    // Both callbacks are stored before the thread starts, as run() reads them without a lock and
    // calls them on that thread.
    m_levelDone = std::move(levelDone);
    m_onFinished = std::move(finished);
    m_thread = std::thread([this] { run(); });
}

void AccuracySweep::cancel()
{
    m_cancel.store(true);
    // The flag stops the loop between levels; these calls reach the study that is running now.
    for (const auto& study : m_studies)
        study->cancel();
}

SweepProgress AccuracySweep::progress() const
{
    const int done = m_levelsDone.load();
    const int levels = int(m_levels.size());
    // The count of finished levels is also the index of the current one, until all are done and no
    // study is left to ask.
    const StudyProgress level =
        done < levels ? m_studies[std::size_t(done)]->progress() : StudyProgress{};
    return {done, levels, level};
}

void AccuracySweep::wait()
{
    if (!m_started)
        throw std::logic_error("An accuracy sweep is waited for only after it started");
    if (m_thread.joinable())
        m_thread.join();
    if (m_error)
        std::rethrow_exception(m_error);
}

void AccuracySweep::run()
{
    try {
        for (const auto& study : m_studies) {
            if (m_cancel.load())
                break;
            const StudyResult& result = study->run();
            // A level cut short is neither stored nor reported, so m_results holds completed
            // levels only.
            if (result.cancelled)
                break;
            m_results.push_back(result);
            m_levelsDone.fetch_add(1);
            if (m_levelDone)
                m_levelDone(result);
        }
    } catch (...) {
        // An exception leaving a thread's function would end the program, so it is kept for
        // wait(). One thrown by the levelDone callback lands here too.
        m_error = std::current_exception();
    }
    // Reached after completion, cancellation and error alike.
    if (m_onFinished)
        m_onFinished();
}
