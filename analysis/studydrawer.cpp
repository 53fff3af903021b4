/*
 * Carries out single draws of an accuracy study: one noisy copy of the planned wave is made, then
 * transformed and measured under each window in turn, and the errors go to a tally. Because all
 * windows see the same samples, their results differ by window and not by noise. The engine,
 * samples and measurements are reused from draw to draw.
 */
#include "analysis/studydrawer.h"

#include "analysis/fpfaults.h"
#include "analysis/studynoise.h"

#include <algorithm>

StudyDrawer::StudyDrawer(const StudyPlan& plan)
    : m_plan(plan),
      m_measurements(plan.measurements ? *plan.measurements
                                       : std::vector<Measurement>(plan.windows.size())),
      m_samples(plan.waves.size())
{
    m_fft.SetSpectrumSize(int(plan.waves.size()));
}

void StudyDrawer::draw(std::uint64_t d, StudyTally& tally)
{
    // Drops faults left over from earlier work, so that the raise at the end answers for this draw
    // alone.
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
    // Built afresh from the seed and the draw's number, so this class carries no noise state from
    // one draw to the next.
    const StudyNoise noise(m_plan.seed, d);
    const int n = m_plan.noise;
    for (std::size_t i = 0; i < m_samples.size(); ++i)
        m_samples[i] = testsignal::withNoise(m_plan.waves[i], noise.below(std::uint32_t(i), n), n);
}

const Measurement& StudyDrawer::measure(std::size_t w)
{
    const int item = applyWindow(w);
    // Only real parts are loaded below, so imaginary parts left by the previous transform have to
    // go first. Points count from 1: sample 0 goes to point 1.
    m_fft.ClearImaginaryParts();
    for (std::size_t i = 0; i < m_samples.size(); ++i)
        m_fft.SetSampleReal(int(i) + 1, m_samples[i]);
    m_fft.RunForward();
    m_measurements[w].update(m_fft, m_plan.harmonic, item);
    return m_measurements[w];
}

// Sets the engine's window and answers the window list's item for it, which
// names the window in the Measurement.
int StudyDrawer::applyWindow(std::size_t w)
{
    const study::Window& window = m_plan.windows[w];
    switch (window.family) {
    case fourier::WindowFamily::Bench:
        m_fft.SetWeightingWindow(window.bench);
        return int(window.bench);
    case fourier::WindowFamily::None:
        m_fft.SetWeightingWindow(kNoWeighting);
        return -1;
    default:
        m_fft.SetWeightingWindow(TFastFourierWgtWin::fwUserDef);
        // Expects userWindows to be indexed like windows, with no more weights than UserWindow has
        // room for.
        std::ranges::copy(m_plan.userWindows[w], m_fft.UserWindow().begin());
        return int(TFastFourierWgtWin::fwUserDef);
    }
}

void StudyDrawer::tally(std::size_t w, StudyTally& tally) const
{
    const auto& rows = m_measurements[w].rows();
    for (std::size_t c = 0; c < m_plan.components.size(); ++c) {
        const StudyComponent& component = m_plan.components[c];
        // c counts the study's components, while index picks the measurement's row; the two may
        // differ.
        const ComponentRow& row = rows[std::size_t(component.index)];
        if (row.state != ComponentRow::State::Estimated) {
            tally.miss(w, c);
            continue;
        }
        const long double amplitude = component.truth.amplitude;
        // Signed percent of the true amplitude, which must not be zero: 101 estimated for 100
        // gives +1.
        const double amplitudeError =
            double(100 * (row.estimatedAmplitude - amplitude) / amplitude);
        tally.add(w, c, row.estimatedLine - row.trueLine, amplitudeError);
    }
}
