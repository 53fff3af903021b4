#include "analysis/signalcomparison.h"

#include <algorithm>

SignalComparison::SignalComparison()
{
    m_fft.SetSpectrumSize(2048);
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
        transform(samples, slot.window);
        slot.measurement.update(m_fft, m, int(slot.window.ordinal));
        slot.errors = errorsOf(slot.measurement);
    }
}

// The cycle's own steps, in its order, so the spectrum is the cycle's bit
// for bit: imaginary parts cleared, real parts set, weighted and transformed.
void SignalComparison::transform(std::span<const double> samples, const AppliedWindow& window)
{
    m_fft.ClearImaginaryParts();
    for (std::size_t i = 0; i < samples.size(); ++i)
        m_fft.SetSampleReal(int(i) + 1, samples[i]);
    if (window.ordinal == TFastFourierWgtWin::fwUserDef)
        std::copy(window.userWeights.begin(), window.userWeights.end(), m_fft.UserWindow().begin());
    m_fft.SetWeightingWindow(window.ordinal);
    m_fft.RunForward();
}

WindowErrors SignalComparison::errorsOf(const Measurement& measurement)
{
    WindowErrors errors{};
    for (std::size_t c = 0; c < errors.size(); ++c) {
        const ComponentRow& row = measurement.rows()[c];
        errors[c].state = row.state;
        if (row.state != ComponentRow::State::Estimated)
            continue;
        errors[c].lineError = row.estimatedLine - row.trueLine;
        errors[c].amplitudeError = (row.estimatedAmplitude / row.truth.amplitude - 1) * 100;
    }
    return errors;
}
