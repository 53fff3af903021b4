// The in-place radix-2 decimation-in-time FFT behind TFastFourier::ComplexFFT.
//
// points holds n = points.size() / 2 complex values, real and imaginary parts
// interleaved; n must be a power of two. Zero-based line k becomes
// sum over n' of x(n') e^(i direction 2 pi n' k / n), unscaled for a positive
// direction and divided by n for a negative one. Twiddle factors come from the
// trigonometric recurrence, two sines per pass; the table of the passes
// within a block is kept per thread for the last size and direction, so a
// thread transforming one size again forms it once. Every stored value is rounded
// from x87 extended precision exactly as the straightforward factor-outer
// loop would round it; only the order of independent butterflies differs.
#pragma once

#include <span>

namespace fourier {

// Which code computes the butterflies; all store identical bits. fastest takes
// the widest vector kernel that the CPU has.
enum class ButterflyCode { fastest, upToAvx2, x87Only };

void radix2Transform(std::span<double> points, int direction,
                     ButterflyCode code = ButterflyCode::fastest);

} // namespace fourier
