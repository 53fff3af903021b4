/*
 * Runs the same samples through each listed window and records how far every estimator's line and
 * amplitude are from the truth. One transform engine serves all windows in turn, so each slot is
 * measured before the next is transformed. The slots keep their prepared weights and measurement
 * between updates, and the search for the best pair reads the errors of the latest one.
 */
#include "analysis/signalcomparison.h"

#include "analysis/estimateerror.h"
#include "analysis/testsignal.h"

#include <algorithm>
#include <cmath>

SignalComparison::SignalComparison()
{
    m_fft.SetSpectrumSize(testsignal::kSamples);
}

void SignalComparison::setWindows(std::vector<AppliedWindow> windows)
{
    std::vector<Slot> listed;
    listed.reserve(windows.size());
    for (AppliedWindow& window : windows) {
        // A window that was listed before keeps its slot with its tables and errors, while the
        // order follows the new list.
        const auto kept = std::find_if(m_slots.begin(), m_slots.end(),
                                       [&](const Slot& slot) { return slot.window == window; });
        if (kept != m_slots.end())
            listed.push_back(std::move(*kept));
        else
            listed.push_back(slotOf(std::move(window)));
    }
    m_slots = std::move(listed);
}

SignalComparison::Slot SignalComparison::slotOf(AppliedWindow window)
{
    // The prepared size of 0 makes the first update prepare the weights.
    Slot slot{std::move(window), {}, 0, Measurement{}, {}};
    slot.measurement.setEstimators({kEstimatorKinds.begin(), kEstimatorKinds.end()});
    return slot;
}

std::optional<SignalComparison::BestPair> SignalComparison::best(std::size_t component) const
{
    std::optional<BestPair> best;
    for (std::size_t w = 0; w < m_slots.size(); ++w)
        for (std::size_t e = 0; e < kEstimatorKinds.size(); ++e) {
            const ComponentError& error = m_slots[w].errors[e][component];
            // Compared by magnitude, so -0.02 lines beats 0.03. A tie keeps the earlier pair, and
            // the result is empty if nothing was estimated.
            if (error.state == ComponentRow::State::Estimated &&
                (!best || std::abs(error.lineError) < std::abs(best->error.lineError)))
                best = BestPair{w, kEstimatorKinds[e], error};
        }
    return best;
}

void SignalComparison::update(std::span<const double> samples, int m)
{
    if (int(samples.size()) != m_fft.SpectrumSize())
        m_fft.SetSpectrumSize(int(samples.size()));
    for (Slot& slot : m_slots) {
        // User weights fit only their own number of samples. The errors are reset so that results
        // of earlier samples do not linger.
        if (slot.window.ordinal == TFastFourierWgtWin::fwUserDef &&
            slot.window.userWeights.size() != samples.size()) {
            slot.errors = {};
            continue;
        }
        // The weights depend on the size but not on the samples, so they are prepared again only
        // when the size changes.
        if (slot.preparedSize != m_fft.SpectrumSize()) {
            slot.prepared = windowedtransform::preparedWindow(slot.window, samples.size());
            slot.preparedSize = m_fft.SpectrumSize();
        }
        windowedtransform::transformPrepared(m_fft, slot.prepared, samples, m_weighted);
        slot.measurement.update(m_fft, m, windowedtransform::listItem(slot.window), m_weighted);
        for (std::size_t e = 0; e < slot.errors.size(); ++e)
            slot.errors[e] = errorsOf(slot.measurement, e);
    }
}

// Components without an estimate keep errors of 0, so a reader must look at the state first, as
// best() does.
WindowErrors SignalComparison::errorsOf(const Measurement& measurement, std::size_t e)
{
    WindowErrors errors{};
    for (std::size_t c = 0; c < errors.size(); ++c) {
        const ComponentRow& row = measurement.rows(e)[c];
        errors[c].state = row.state;
        if (row.state != ComponentRow::State::Estimated)
            continue;
        const EstimateError error = estimateError(row);
        errors[c].lineError = error.lines;
        errors[c].amplitudeError = error.percent;
    }
    return errors;
}
