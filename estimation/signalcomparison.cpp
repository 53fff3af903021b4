/*
 * Judges several windows on the same samples with one shared engine. For each slot in turn the
 * samples are weighted and transformed, the slot's Measurement reads the result under every
 * estimator, and the errors are stored before the next slot overwrites m_fft and m_weighted.
 * update() fills the errors that best() searches, updateTones() the readings that bestTone()
 * searches, and neither touches the other's results.
 */
#include "estimation/signalcomparison.h"

#include "benchcore/testsignal.h"
#include "estimation/estimateerror.h"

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
        const auto kept = std::find_if(m_slots.begin(), m_slots.end(),
                                       [&](const Slot& slot) { return slot.window == window; });
        // Moving the whole slot carries its prepared window, Measurement and last errors along, so
        // a reordered window still answers errors() before the next update.
        if (kept != m_slots.end())
            listed.push_back(std::move(*kept));
        else
            listed.push_back(slotOf(std::move(window)));
    }
    m_slots = std::move(listed);
}

SignalComparison::Slot SignalComparison::slotOf(AppliedWindow window)
{
    Slot slot{std::move(window), {}, 0, Measurement{}, {}, {}};
    // errors and tones are indexed by position in kEstimatorKinds, so the Measurement must hold
    // its estimators in that same order.
    slot.measurement.setEstimators({kEstimatorKinds.begin(), kEstimatorKinds.end()});
    return slot;
}

// error(slot, e) is the ComponentError to judge of estimator e in slot.
template <typename Error>
std::optional<SignalComparison::BestPair> SignalComparison::bestOf(Error error) const
{
    std::optional<BestPair> best;
    for (std::size_t w = 0; w < m_slots.size(); ++w)
        for (std::size_t e = 0; e < kEstimatorKinds.size(); ++e) {
            // bestTone's reader returns a temporary, which this reference keeps alive for the
            // pass; best's returns a reference into the slot.
            const ComponentError& judged = error(m_slots[w], e);
            // The comparison of magnitudes is strict, so a tie keeps the earlier pair: of -0.002,
            // 0.001 and -0.001 lines, 0.001 wins.
            if (judged.state == ComponentRow::State::Estimated &&
                (!best || std::abs(judged.lineError) < std::abs(best->error.lineError)))
                best = BestPair{w, kEstimatorKinds[e], judged};
        }
    return best;
}

std::optional<SignalComparison::BestPair> SignalComparison::best(std::size_t component) const
{
    return bestOf([component](const Slot& slot, std::size_t e) -> const ComponentError& {
        return slot.errors[e][component];
    });
}

std::optional<SignalComparison::BestPair> SignalComparison::bestTone(std::size_t tone) const
{
    const auto read = [tone](const Slot& slot, std::size_t e) {
        const auto& readings = slot.tones[e];
        // A tone beyond the list, as before the first updateTones, reads as Unmeasured, which
        // bestOf passes over.
        return tone < readings.size() ? readings[tone].error : ComponentError{};
    };
    return bestOf(read);
}

bool SignalComparison::transform(Slot& slot, std::span<const double> samples)
{
    if (int(samples.size()) != m_fft.SpectrumSize())
        m_fft.SetSpectrumSize(int(samples.size()));
    if (slot.window.ordinal == TFastFourierWgtWin::fwUserDef &&
        slot.window.userWeights.size() != samples.size())
        return false;
    // The window is prepared again only when the size changes: 2048 samples after 2048 reuse it,
    // 4096 make it anew.
    if (slot.preparedSize != m_fft.SpectrumSize()) {
        slot.prepared = windowedtransform::preparedWindow(slot.window, samples.size());
        slot.preparedSize = m_fft.SpectrumSize();
    }
    windowedtransform::transformPrepared(m_fft, slot.prepared, samples, m_weighted);
    return true;
}

void SignalComparison::updateTones(std::span<const double> samples,
                                   std::span<const signalsource::TrueTone> tones)
{
    for (Slot& slot : m_slots) {
        // Reset before the transform, so a window that is then skipped holds one Unmeasured
        // reading per tone rather than those of an earlier list.
        for (auto& readings : slot.tones)
            readings.assign(tones.size(), ToneReading{});
        if (!transform(slot, samples))
            continue;
        slot.measurement.measureTones(m_fft, tones, windowedtransform::listItem(slot.window),
                                      m_weighted);
        for (std::size_t e = 0; e < slot.tones.size(); ++e)
            for (std::size_t t = 0; t < tones.size(); ++t) {
                const ComponentRow& row = slot.measurement.toneRows(e)[t];
                ToneReading& reading = slot.tones[e][t];
                reading.error.state = row.state;
                if (row.state != ComponentRow::State::Estimated)
                    continue;
                const EstimateError error = estimateError(row);
                reading.error.lineError = error.lines;
                reading.error.amplitudeError = error.percent;
                reading.estimatedLine = row.estimatedLine;
                reading.estimatedAmplitude = row.estimatedAmplitude;
            }
    }
}

void SignalComparison::update(std::span<const double> samples, int m)
{
    for (Slot& slot : m_slots) {
        if (!transform(slot, samples)) {
            // Back to Unmeasured, so best() cannot pick an error left from an earlier signal.
            slot.errors = {};
            continue;
        }
        slot.measurement.update(m_fft, m, windowedtransform::listItem(slot.window), m_weighted);
        for (std::size_t e = 0; e < slot.errors.size(); ++e)
            slot.errors[e] = errorsOf(slot.measurement, e);
    }
}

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
