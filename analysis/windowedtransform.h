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

// The window list's item a Measurement names the window by: the ordinal
// (fwUserDef for a designed window; kNoWeighting, which names "None").
inline int listItem(const AppliedWindow& window)
{
    return int(window.ordinal);
}

} // namespace windowedtransform
