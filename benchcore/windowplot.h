// The curves the window comparison draws, worked out from a window's N
// weights alone: its shape, and its frequency response in dB sampled finely
// between the spectral lines by a zero-padded transform on our own engine.
//
// Pure: no widgets. Offsets are in lines of the N-point spectrum.
#pragma once

#include <span>
#include <vector>

namespace windowplot {

// Points per line of the response curve: the zero padding factor.
inline constexpr int kPointsPerLine = 32;
// Lowest level drawn, in dB: a response that is zero (or below it) reads
// this rather than -infinity.
inline constexpr double kFloorDb = -200;

// The weights scaled so that the largest magnitude is 1; all 0 when every
// weight is 0.
std::vector<double> shape(std::span<const long double> weights);

// 20 log10 |W(f)| / |W(0)| at f = -N/2 .. N/2 in steps of 1/kPointsPerLine:
// element i is offset i / kPointsPerLine - N/2, so there are
// kPointsPerLine * N + 1 of them. Clamped to kFloorDb; all kFloorDb when
// W(0) = 0. N must be a power of two (the engine's sizes) with
// kPointsPerLine * N within what the engine accepts; throws
// EVornFourierError otherwise.
std::vector<double> responseDb(std::span<const long double> weights);

// Offset in lines of element i of responseDb's curve for N weights.
double responseOffset(std::size_t i, int N);

} // namespace windowplot
