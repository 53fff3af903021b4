// What the measurement panel shows, worked out without widgets: the applied
// window's name and figures of merit, and for each component of the test
// signal its truth beside the spectrum's estimate of it. The same reading of
// any list of known tones (a signal source's) for whoever measures those.
//
// The spectrum is read only through the engine's public read-outs. The
// window's figures (which the estimator shares) and response table are
// recomputed only when the window, N or (for the user-defined window) its
// weights change; a cycle otherwise costs a few read-outs per component.
#pragma once

#include "benchcore/testsignal.h"
#include "estimation/estimatorkind.h"
#include "estimation/lineestimator.h"
#include "estimation/toneestimator.h"
#include "fourier/fastfourier.h"
#include "fourier/windowfigures.h"
#include "sources/signalsource.h"

#include <array>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

struct ComponentRow
{
    enum class State {
        Estimated,
        // m = 0: the variable sine is not in the signal (for a listed tone:
        // amplitude 0).
        Absent,
        // Another component, or the component's own mirror at -line or
        // N - line, lies within kOverlapLines: no estimate is made.
        Overlapping,
        // The spectrum gave nothing to measure (or the window has no figures);
        // reason says why.
        Unmeasured,
    };

    // For a listed tone, a cosine of its amplitude at its line (step
    // 2 pi line / N); trueLine is the line as listed, bit for bit.
    testsignal::Component truth;
    State state;
    // Index of the component (or listed tone) it overlaps; -1 for its own
    // mirror.
    int overlapsWith;
    // Lines of the N-point spectrum and the same amplitude scale as truth.
    double trueLine;
    double estimatedLine;
    double estimatedAmplitude;
    // The estimator the row is of, and for an Unmeasured row why.
    EstimatorKind estimator = EstimatorKind::ratio;
    Unmeasurable reason = Unmeasurable::none;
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
    // The same, with the weighted samples fft transformed (empty: unknown),
    // which spares the estimators that read samples an inverse transform.
    void update(const TFastFourier& fft, int m, int selected,
                std::span<const double> weightedSamples);

    // The same reading for any list of known tones instead of the test
    // signal: lines of fft's N (as SignalSource::tones() gives them) and
    // amplitudes on the samples' scale. Every estimator measures each tone on
    // the one transform, with the rules, states and caches of update(); the
    // rows are toneRows(). Rows of update() are left as they were.
    void measureTones(const TFastFourier& fft, std::span<const signalsource::TrueTone> tones,
                      int selected, std::span<const double> weightedSamples = {});
    // Makes ready for fft's window as update() would, from weights already
    // formed for it (fft.WindowWeights of its window, bit for bit, as a
    // PreparedWindow holds them; of another size or empty: fft forms them).
    // A study measures each window once per program, so forming them twice
    // is a cost every shard of it pays.
    void refreshWindow(const TFastFourier& fft, int selected,
                       std::span<const long double> formedWeights = {});

    // Estimator e's rows of the last measureTones(), one per tone in the
    // order listed; empty before the first.
    const std::vector<ComponentRow>& toneRows(std::size_t e = 0) const { return m_toneRows.at(e); }

    // The estimators every update() measures with, on the one transform, in
    // this order; {ratio} by default. Throws std::invalid_argument for an
    // empty list (the estimators are then unchanged). The rows are those of
    // the next update().
    void setEstimators(std::vector<EstimatorKind> kinds);
    const std::vector<EstimatorKind>& estimators() const { return m_kinds; }

    std::string_view windowName() const { return m_windowName; }
    // Empty when the weights have no figures (a user window summing to zero).
    const std::optional<fourier::WindowFigures>& figures() const { return m_figures; }
    // The first estimator's rows.
    const std::array<ComponentRow, 3>& rows() const { return m_rows.front(); }
    // Estimator e's rows (e an index into estimators()).
    const std::array<ComponentRow, 3>& rows(std::size_t e) const { return m_rows.at(e); }
    // Whether estimator e's published form is corrected for this window
    // (LineEstimator::correctedForWindow; true without a window).
    bool correctedForWindow(std::size_t e) const;

private:
    void makeEstimators(std::vector<long double> weights, TFastFourierWgtWin ordinal);
    // Every estimator's row of each placed row (see placeRows), into rowsOf(e).
    template <typename Rows>
    void estimateAll(std::span<const ComponentRow> placed, const SpectrumLines& spectrum,
                     Rows& rowsOf) const;
    void estimate(ComponentRow& row, const SpectrumLines& spectrum, std::size_t e) const;

    Scope m_scope;
    // Cache key: what the window's figures were computed for.
    int m_ordinal = -1;
    int m_size = 0;
    std::vector<double> m_userWindow;

    std::vector<EstimatorKind> m_kinds{EstimatorKind::ratio};

    std::string_view m_windowName;
    std::optional<fourier::WindowFigures> m_figures;
    std::shared_ptr<const ToneEstimator> m_estimator;
    // One per kind; null for ratio, which is m_estimator itself.
    std::vector<std::shared_ptr<const LineEstimator>> m_lineEstimators;
    std::vector<std::array<ComponentRow, 3>> m_rows{1};
    std::vector<std::vector<ComponentRow>> m_toneRows{1};
};
