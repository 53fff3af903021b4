// The weighting windows applied by TFastFourier::RunForward before the forward
// transform. Each weight is formed in x87 extended precision, multiplies both
// parts of its point, and only the product is rounded to double.
#pragma once

#include "fourier/fastfourier.h"

#include <cstddef>
#include <span>

namespace fourier {

// How many long doubles of working space the windows need for n points: one
// weight and one cosine per distance from the centre when the batch cosine
// serves size n, none otherwise.
std::size_t windowWorkSize(std::size_t n);

// points: n complex values interleaved; userWindow: n weights (read only for
// fwUserDef); work: windowWorkSize(n) values, overwritten. Ordinals above
// fwUserDef leave the points unchanged. Allocates nothing.
void applyWindow(TFastFourierWgtWin window, std::span<double> points,
                 std::span<const double> userWindow, std::span<long double> work);

// Stores into weights (N of them) the very weights applyWindow would multiply
// N points by, unrounded; 1 where it leaves a point unchanged. work as for
// applyWindow.
void windowWeights(TFastFourierWgtWin window, std::span<long double> weights,
                   std::span<const double> userWindow, std::span<long double> work);

} // namespace fourier
