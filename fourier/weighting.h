// The weighting windows applied by TFastFourier::RunForward before the forward
// transform. Each weight is formed in x87 extended precision, multiplies both
// parts of its point, and only the product is rounded to double.
#pragma once

#include "fastfourier.h"

#include <span>

namespace fourier {

// points: n complex values interleaved; userWindow: n weights (read only for
// fwUserDef). Ordinals above fwUserDef leave the points unchanged.
void applyWindow(TFastFourierWgtWin window, std::span<double> points,
                 std::span<const double> userWindow);

// Stores into weights (N of them) the very weights applyWindow would multiply
// N points by, unrounded; 1 where it leaves a point unchanged.
void windowWeights(TFastFourierWgtWin window, std::span<long double> weights,
                   std::span<const double> userWindow);

} // namespace fourier
