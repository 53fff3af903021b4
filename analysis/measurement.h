// What the measurement panel shows, worked out without widgets: the applied
// window's name and figures of merit, and for each component of the test
// signal its truth beside the spectrum's estimate of it.
//
// The spectrum is read only through the engine's public read-outs. The
// window's figures (which the estimator shares) and response table are
// recomputed only when the window, N or (for the user-defined window) its
// weights change; a cycle otherwise costs a few read-outs per component.
#pragma once

#include "analysis/testsignal.h"
#include "analysis/toneestimator.h"
#include "fourier/fastfourier.h"
#include "fourier/windowfigures.h"

#include <array>
#include <optional>
#include <string_view>
#include <vector>

struct ComponentRow
{
    enum class State {
        Estimated,
        // m = 0: the variable sine is not in the signal.
        Absent,
        // Another component, or the component's own mirror at -line or
        // N - line, lies within kOverlapLines: no estimate is made.
        Overlapping,
        // The spectrum gave nothing to measure (or the window has no figures).
        Unmeasured,
    };

    testsignal::Component truth;
    State state;
    // Index of the component it overlaps; -1 for its own mirror.
    int overlapsWith;
    // Lines of the N-point spectrum and the same amplitude scale as truth.
    double trueLine;
    double estimatedLine;
    double estimatedAmplitude;
};

class Measurement
{
public:
    // Components closer than this many lines are reported as overlapping.
    static constexpr double kOverlapLines = 2.0;

    // What a window change works out: the figures and the estimator, as the
    // panel shows them; or the estimator alone, for a study's draws, which
    // read no figure (figures() then stays empty; the rows are the same).
    enum class Scope { panel, estimates };
    explicit Measurement(Scope scope = Scope::panel) : m_scope(scope) {}

    // Reads fft's spectrum, transformed under fft's own window, of the test
    // signal with harmonic m. selected is the window list's item index, which
    // names the window (-1, or any index without a window: "None"); the
    // figures are always those of the weights fft applied.
    void update(const TFastFourier& fft, int m, int selected);

    std::string_view windowName() const { return m_windowName; }
    // Empty when the weights have no figures (a user window summing to zero).
    const std::optional<fourier::WindowFigures>& figures() const { return m_figures; }
    const std::array<ComponentRow, 3>& rows() const { return m_rows; }

private:
    void refreshWindow(const TFastFourier& fft);
    ComponentRow measure(const TFastFourier& fft, const std::array<testsignal::Component, 3>& all,
                         int index) const;

    Scope m_scope;
    // Cache key: what the window's figures were computed for.
    int m_ordinal = -1;
    int m_size = 0;
    std::vector<double> m_userWindow;

    std::string_view m_windowName;
    std::optional<fourier::WindowFigures> m_figures;
    std::optional<ToneEstimator> m_estimator;
    std::array<ComponentRow, 3> m_rows{};
};
