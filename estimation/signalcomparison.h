// Several windows judged on one signal: the last cycle's samples are
// transformed under each window in turn and every component of the test
// signal is estimated exactly as the measurement panel estimates it
// (Measurement::update on an engine that transformed those samples), so the
// numbers for the window the main window applies are bit for bit the panel's.
//
// Every estimator measures each window's one transform; errors() reads the
// shown one (ratio, the panel's, by default) and best() looks across all of
// them.
//
// The same for a list of known tones instead of the test signal
// (updateTones: a signal source's tones, or tones found in a recording,
// whose truth is then only the finder's estimate): each window's reading of
// every tone under every estimator (Measurement::measureTones), the errors
// against the tones as listed.
//
// Owns one engine and one Measurement per window; each window's figures and
// estimator tables (which Measurement caches) are computed once per window
// and N.
#pragma once

#include "benchcore/windowedtransform.h"
#include "estimation/measurement.h"
#include "fourier/fastfourier.h"
#include "sources/signalsource.h"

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

// One listed tone's estimate under one window and estimator: where and how
// large it was read (when error.state is Estimated) and, through
// estimateError, how far that is from the tone as listed.
struct ToneReading
{
    ComponentError error;
    double estimatedLine = 0;
    double estimatedAmplitude = 0;
};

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

    // Which estimator errors(window) reads.
    void setEstimator(EstimatorKind kind) { m_shown = kind; }
    EstimatorKind estimator() const { return m_shown; }

    // As of the last update, of the shown estimator; all Unmeasured before
    // the first.
    const WindowErrors& errors(std::size_t window) const { return errors(window, m_shown); }
    const WindowErrors& errors(std::size_t window, EstimatorKind kind) const
    {
        return m_slots[window].errors[std::size_t(kind)];
    }

    // The (window, estimator) pair whose frequency estimate of component
    // came nearest the truth at the last update (the first such pair in
    // window, then estimator order); empty when none estimated it.
    struct BestPair
    {
        std::size_t window;
        EstimatorKind estimator;
        ComponentError error;
    };
    std::optional<BestPair> best(std::size_t component) const;

    // Transforms samples (as update() does) under every window and reads
    // each of tones (lines of the samples' N, amplitudes on their scale)
    // under every estimator. The test signal's errors are left as they were.
    void updateTones(std::span<const double> samples,
                     std::span<const signalsource::TrueTone> tones);
    // As of the last updateTones, one per tone in the order listed; empty
    // before the first.
    const std::vector<ToneReading>& toneReadings(std::size_t window) const
    {
        return toneReadings(window, m_shown);
    }
    const std::vector<ToneReading>& toneReadings(std::size_t window, EstimatorKind kind) const
    {
        return m_slots[window].tones[std::size_t(kind)];
    }
    // best() for tone t of the last updateTones.
    std::optional<BestPair> bestTone(std::size_t tone) const;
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
        // window made ready at preparedSize points (0: not yet).
        PreparedWindow prepared;
        int preparedSize = 0;
        Measurement measurement;
        // One per estimator, in kEstimatorKinds' order.
        std::array<WindowErrors, kEstimatorKinds.size()> errors{};
        // One list per estimator, in kEstimatorKinds' order.
        std::array<std::vector<ToneReading>, kEstimatorKinds.size()> tones{};
    };

    // Applies slot's window and transforms samples on m_fft; false (and
    // nothing transformed) for user weights of another size.
    bool transform(Slot& slot, std::span<const double> samples);
    template <typename Error> std::optional<BestPair> bestOf(Error error) const;

    static Slot slotOf(AppliedWindow window);
    static WindowErrors errorsOf(const Measurement& measurement, std::size_t e);

    EstimatorKind m_shown = EstimatorKind::ratio;

    TFastFourier m_fft;
    // The samples as the window being measured weighted them.
    std::vector<double> m_weighted;
    std::vector<Slot> m_slots;
};
