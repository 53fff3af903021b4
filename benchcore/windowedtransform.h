// The one "apply this window and transform" step of the bench: what the
// engine applies for a window of the text form, putting it on an engine,
// and loading real samples and transforming them exactly as the main
// window's cycle does, so that every spectrum made here is the cycle's bit
// for bit.
#pragma once

#include "fourier/fastfourier.h"
#include "fourier/windowspec.h"

#include <cstddef>
#include <span>
#include <vector>

// A window as the engine applies it: an ordinal, and for fwUserDef its
// weights (one per point, rounded to double as UserWindow holds them).
struct AppliedWindow
{
    TFastFourierWgtWin ordinal = TFastFourierWgtWin::fwRectangle;
    std::vector<double> userWeights;

    friend bool operator==(const AppliedWindow&, const AppliedWindow&) = default;
};

// A window made ready for many transforms of one size. The engine forms the
// weights of its formula windows (triangle to Blackman-Nuttall) from
// trigonometry or exponentials on every RunForward; here they are formed once,
// by the engine itself (TFastFourier::WindowWeights), and each transform only
// multiplies, exactly as RunForward multiplies (extended weight times the
// sample, rounded to double once).
struct PreparedWindow
{
    AppliedWindow window;
    // Empty where the engine's own weighting costs no more than multiplying:
    // the rectangle, no weighting and a user window (whose weights are stored
    // already). The formula windows' weights are never negative, so the zero
    // imaginary parts, which RunForward weights too, stay +0 unweighted.
    std::vector<long double> weights;
};

namespace windowedtransform {

// The ordinal the main window applies when no window is selected: any value
// above fwUserDef weights nothing.
inline constexpr auto kNoWeighting = static_cast<TFastFourierWgtWin>(255);

// What the engine applies for spec at n points: a bench window by its
// ordinal, None as kNoWeighting, a designed window as fwUserDef with its
// weights rounded to double. Throws std::invalid_argument as
// fourier::windowSpecWeights does (n outside 2 .. kMaxWindowSpecWeights, a
// parameter outside its range, a bench ordinal that is not one of the eight).
AppliedWindow appliedWindow(const fourier::WindowSpec& spec, std::size_t n);

// Sets fft's window; for fwUserDef copies the weights into UserWindow, whose
// size they must have (std::invalid_argument otherwise, fft unchanged).
void applyWindow(TFastFourier& fft, const AppliedWindow& window);

// The cycle's steps: imaginary parts cleared, real parts set to samples
// (points 1 .. N, samples.size() == N), then RunForward under fft's window.
// Faults raise as RunForward raises them.
void transformSamples(TFastFourier& fft, std::span<const double> samples);

// window at n points (n the engine's SpectrumSize, a power of two; throws
// EVornFourierError otherwise, as SetSpectrumSize does).
PreparedWindow preparedWindow(const AppliedWindow& window, std::size_t n);

// transformSamples under window: fft's window set as applyWindow sets it, and
// PointData afterwards the same bits RunForward gives under it. Faults raise
// as RunForward raises them, the weighting's as FloatingPointError.
void transformPrepared(TFastFourier& fft, const PreparedWindow& window,
                       std::span<const double> samples);
// The same, also leaving in weighted the real samples exactly as they were
// transformed (under a user window, the products the engine formed), so
// that estimators reading them need no inverse transform.
void transformPrepared(TFastFourier& fft, const PreparedWindow& window,
                       std::span<const double> samples, std::vector<double>& weighted);

// One weighted sample as RunForward forms it: the extended weight times the
// sample, rounded to double once.
inline double weightedSample(long double weight, double sample)
{
    return static_cast<double>(weight * sample);
}

// The window list's item a Measurement names the window by: the ordinal
// (fwUserDef for a designed window; kNoWeighting, which names "None").
inline int listItem(const AppliedWindow& window)
{
    return int(window.ordinal);
}

} // namespace windowedtransform
