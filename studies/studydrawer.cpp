/*
 * Carries out single draws of a study: makes the samples, measures them under each window and adds
 * the errors to the caller's tally. synthesise() must come before measure(), which reads the
 * samples, and measure() before tally(), which reads that window's measurement. The engine and the
 * weighted samples are overwritten by each window, while the measurements are kept per window.
 */
#include "studies/studydrawer.h"

#include "benchcore/fpfaults.h"
#include "benchcore/windowedtransform.h"
#include "estimation/estimateerror.h"
#include "sources/studynoise.h"

StudyDrawer::StudyDrawer(const StudyPlan& plan)
    : m_plan(plan),
      m_measurements(plan.measurements
                         ? *plan.measurements
                         : std::vector<Measurement>(plan.windows.size(),
                                                    Measurement(Measurement::Scope::estimates))),
      m_samples(std::size_t(plan.size()))
{
    m_fft.SetSpectrumSize(plan.size());
    // Measurements supplied by the plan keep the estimators they came with. tally() reads their
    // rows by position in the plan's estimator list, so the two must match.
    if (!plan.measurements)
        for (Measurement& measurement : m_measurements)
            measurement.setEstimators(plan.estimators);
}

void StudyDrawer::draw(std::uint64_t d, StudyTally& tally)
{
    // Clearing first keeps faults left by earlier work from being charged to this draw. The check
    // comes after the tallying, so when it throws, the tally already holds this draw's entries.
    clearFloatingPointFaults();
    synthesise(d);
    for (std::size_t w = 0; w < m_plan.windows.size(); ++w) {
        measure(w);
        this->tally(w, tally);
    }
    raiseFloatingPointFaults();
}

void StudyDrawer::synthesise(std::uint64_t d)
{
    if (m_plan.source) {
        m_plan.source->synthesise({m_plan.seed, d}, m_samples);
        return;
    }
    // Built afresh from seed and draw number and asked by sample index, so no noise state carries
    // over between draws.
    const StudyNoise noise(m_plan.seed, d);
    const int n = m_plan.noise;
    for (std::size_t i = 0; i < m_samples.size(); ++i)
        m_samples[i] = testsignal::withNoise(m_plan.waves[i], noise.below(std::uint32_t(i), n), n);
}

const Measurement& StudyDrawer::measure(std::size_t w)
{
    const PreparedWindow& window = m_plan.prepared[w];
    windowedtransform::transformPrepared(m_fft, window, m_samples, m_weighted);
    const int item = windowedtransform::listItem(window.window);
    m_measurements[w].refreshWindow(m_fft, item, window.weights);
    if (m_plan.source)
        m_measurements[w].measureTones(m_fft, m_plan.tones, item, m_weighted);
    else
        m_measurements[w].update(m_fft, m_plan.harmonic, item, m_weighted);
    return m_measurements[w];
}

void StudyDrawer::tally(std::size_t w, StudyTally& tally) const
{
    const std::size_t estimators = m_plan.estimators.size();
    for (std::size_t e = 0; e < estimators; ++e) {
        const std::span<const ComponentRow> rows =
            m_plan.source ? std::span<const ComponentRow>(m_measurements[w].toneRows(e))
                          : std::span<const ComponentRow>(m_measurements[w].rows(e));
        // Windows are the outer index: with 3 estimators, window 2 and estimator 1 use slot 7.
        const std::size_t slot = w * estimators + e;
        for (std::size_t c = 0; c < m_plan.components.size(); ++c) {
            const StudyComponent& component = m_plan.components[c];
            // The component's index selects the measured row, while c is its place in the tally;
            // with indices 0 and 2, c = 1 reads row 2.
            const ComponentRow& row = rows[std::size_t(component.index)];
            if (row.state != ComponentRow::State::Estimated) {
                tally.miss(slot, c);
                continue;
            }
            const EstimateError error = estimateError(row);
            tally.add(slot, c, error.lines, error.percent);
        }
    }
}
