#include "analysis/signalcomparison.h"

#include "analysis/estimateerror.h"
#include "analysis/testsignal.h"

#include <algorithm>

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
        if (kept != m_slots.end())
            listed.push_back(std::move(*kept));
        else
            listed.push_back(Slot{std::move(window), Measurement{}, WindowErrors{}});
    }
    m_slots = std::move(listed);
}

void SignalComparison::update(std::span<const double> samples, int m)
{
    if (int(samples.size()) != m_fft.SpectrumSize())
        m_fft.SetSpectrumSize(int(samples.size()));
    for (Slot& slot : m_slots) {
        if (slot.window.ordinal == TFastFourierWgtWin::fwUserDef &&
            slot.window.userWeights.size() != samples.size()) {
            slot.errors = WindowErrors{};
            continue;
        }
        windowedtransform::applyWindow(m_fft, slot.window);
        windowedtransform::transformSamples(m_fft, samples);
        slot.measurement.update(m_fft, m, windowedtransform::listItem(slot.window));
        slot.errors = errorsOf(slot.measurement);
    }
}

WindowErrors SignalComparison::errorsOf(const Measurement& measurement)
{
    WindowErrors errors{};
    for (std::size_t c = 0; c < errors.size(); ++c) {
        const ComponentRow& row = measurement.rows()[c];
        errors[c].state = row.state;
        if (row.state != ComponentRow::State::Estimated)
            continue;
        const EstimateError error = estimateError(row);
        errors[c].lineError = error.lines;
        errors[c].amplitudeError = error.percent;
    }
    return errors;
}
