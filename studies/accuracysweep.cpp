/*
 * Runs one AccuracyStudy per noise level, in order, on a single thread that start() creates. The
 * constructor plans the first level, so settings a study refuses throw to the caller; run() takes
 * that level's window measurements and hands them to the later ones. Each uncancelled result is
 * stored, counted and passed on. m_current, guarded by the mutex, lets cancel() and progress()
 * reach the level under way, while an error waits in m_error until wait() has joined the thread.
 */
#include "studies/accuracysweep.h"

#include "studies/studysource.h"

#include <stdexcept>
#include <string>

bool AccuracySweep::validNoiseLevels(int from, int to, int step)
{
    return kMinNoiseLevel <= from && from <= to && to <= kMaxNoiseLevel && step >= kMinNoiseStep;
}

std::string AccuracySweep::noiseLevelsRule()
{
    return "FROM:TO:STEP with " + std::to_string(kMinNoiseLevel) +
           " <= FROM <= TO <= " + std::to_string(kMaxNoiseLevel) +
           " and STEP >= " + std::to_string(kMinNoiseStep);
}

std::vector<int> AccuracySweep::noiseLevels(int from, int to, int step)
{
    if (!validNoiseLevels(from, to, step))
        throw std::invalid_argument("The noise levels " + std::to_string(from) + ":" +
                                    std::to_string(to) + ":" + std::to_string(step) + " are not " +
                                    noiseLevelsRule());
    std::vector<int> levels;
    // Stops at the last level not beyond to: 0:100:30 gives 0, 30, 60, 90, and 5:5:1 gives 5
    // alone.
    for (int n = from; n <= to; n += step)
        levels.push_back(n);
    return levels;
}

AccuracySweep::AccuracySweep(const StudySettings& base, int from, int to, int step)
    : AccuracySweep(base, from, to, step, {})
{
}

AccuracySweep::AccuracySweep(const StudySettings& base, int from, int to, int step,
                             std::vector<ChunkRange> parts)
    : m_base(base), m_levels(noiseLevels(from, to, step)), m_parts(std::move(parts))
{
    if (!m_parts.empty() && m_parts.size() != m_levels.size())
        throw std::invalid_argument("A split sweep needs a part for each of its " +
                                    std::to_string(m_levels.size()) + " levels, not " +
                                    std::to_string(m_parts.size()));
    m_first = std::make_unique<AccuracyStudy>(levelSettings(0));
}

StudySettings AccuracySweep::levelSettings(std::size_t index) const
{
    StudySettings settings = m_base;
    settings.noise = m_levels[index];
    if (settings.source)
        settings.source = studysource::atLevel(*settings.source, m_levels[index]);
    // Without a list of parts each level keeps the part that the base settings carry.
    if (!m_parts.empty())
        settings.part = m_parts[index];
    return settings;
}

AccuracySweep::~AccuracySweep()
{
    cancel();
    if (m_thread.joinable())
        m_thread.join();
}

void AccuracySweep::start(LevelDone levelDone, std::function<void()> finished)
{
    if (m_started)
        throw std::logic_error("An accuracy sweep runs only once");
    m_started = true;
    m_levelDone = std::move(levelDone);
    m_onFinished = std::move(finished);
    m_thread = std::thread([this] { run(); });
}

void AccuracySweep::cancel()
{
    // The flag is set before the lock is taken, and setCurrent() reads it under the lock after
    // publishing its study. A study that becomes current during this call is therefore cancelled
    // by one side or the other.
    m_cancel.store(true);
    const std::lock_guard lock(m_mutex);
    if (m_current)
        m_current->cancel();
}

SweepProgress AccuracySweep::progress() const
{
    const std::lock_guard lock(m_mutex);
    const StudyProgress level = m_current ? m_current->progress() : StudyProgress{};
    return {m_levelsDone.load(), int(m_levels.size()), level};
}

void AccuracySweep::setCurrent(AccuracyStudy* study)
{
    const std::lock_guard lock(m_mutex);
    m_current = study;
    if (m_current && m_cancel.load())
        m_current->cancel();
}

std::unique_ptr<AccuracyStudy> AccuracySweep::level(std::size_t index)
{
    // Moves the study out of m_first, so level 0 can be asked for only once. The later levels use
    // a private constructor, open to this class as a friend but not to std::make_unique, hence the
    // plain new.
    if (index == 0)
        return std::move(m_first);
    return std::unique_ptr<AccuracyStudy>(new AccuracyStudy(levelSettings(index), m_measurements));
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
        m_measurements = m_first->windowMeasurements();
        for (std::size_t index = 0; index < m_levels.size() && !m_cancel.load(); ++index) {
            const std::unique_ptr<AccuracyStudy> study = level(index);
            setCurrent(study.get());
            const StudyResult* finished = nullptr;
            try {
                finished = &study->run();
            } catch (...) {
                // Nobody may reach the study once it is gone.
                setCurrent(nullptr);
                throw;
            }
            setCurrent(nullptr);
            // The result belongs to study, which dies at the end of this iteration, so m_results
            // takes a copy.
            const StudyResult& result = *finished;
            if (result.cancelled)
                break;
            m_results.push_back(result);
            // Counted before the callback, so progress() asked from within it already includes
            // this level.
            m_levelsDone.fetch_add(1);
            if (m_levelDone)
                m_levelDone(result);
        }
    } catch (...) {
        m_error = std::current_exception();
    }
    if (m_onFinished)
        m_onFinished();
}
