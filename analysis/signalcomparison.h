// Several windows judged on one signal: the last cycle's samples are
// transformed under each window in turn and every component of the test
// signal is estimated exactly as the measurement panel estimates it
// (Measurement::update on an engine that transformed those samples), so the
// numbers for the window the main window applies are bit for bit the panel's.
//
// Owns one engine and one Measurement per window; after the first update of
// a window nothing is allocated per update, and each window's figures (which
// Measurement caches) are computed once per window and N.
#pragma once

#include "analysis/measurement.h"
#include "analysis/windowedtransform.h"
#include "fourier/fastfourier.h"

#include <array>
#include <optional>
#include <span>
#include <vector>

// One component's estimate under one window, against the signal's truth:
// estimateError's two errors, 0 unless the state is Estimated.
struct ComponentError
{
    ComponentRow::State state = ComponentRow::State::Unmeasured;
    // Estimated minus true position, in lines of the N-point spectrum.
    double lineError = 0;
    // (estimated / true amplitude - 1) * 100, in percent.
    double amplitudeError = 0;
};
using WindowErrors = std::array<ComponentError, 3>;

class SignalComparison
{
public:
    SignalComparison();

    // The windows compared, in order (see windowedtransform::appliedWindow).
    // A user-defined window whose weight count is not the samples' leaves
    // that window unmeasured. A window already listed keeps its cached
    // figures, wherever it moves to.
    void setWindows(std::vector<AppliedWindow> windows);
    std::size_t windowCount() const { return m_slots.size(); }

    // Transforms samples (N real values, N a power of two of at least 4)
    // under every window and estimates the components of the test signal
    // with harmonic m. Throws EVornFourierError for a size the engine refuses.
    void update(std::span<const double> samples, int m);

    // As of the last update; all Unmeasured before the first.
    const WindowErrors& errors(std::size_t window) const { return m_slots[window].errors; }
    // The window's figures of merit at the last update's N; empty before the
    // first update and for weights without figures.
    const std::optional<fourier::WindowFigures>& figures(std::size_t window) const
    {
        return m_slots[window].measurement.figures();
    }

private:
    struct Slot
    {
        AppliedWindow window;
        Measurement measurement;
        WindowErrors errors{};
    };

    static WindowErrors errorsOf(const Measurement& measurement);

    TFastFourier m_fft;
    std::vector<Slot> m_slots;
};
