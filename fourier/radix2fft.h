// The in-place radix-2 decimation-in-time FFT behind TFastFourier::ComplexFFT.
//
// points holds n = points.size() / 2 complex values, real and imaginary parts
// interleaved; n must be a power of two. Zero-based line k becomes
// sum over n' of x(n') e^(i direction 2 pi n' k / n), unscaled for a positive
// direction and divided by n for a negative one. Twiddle factors come from the
// trigonometric recurrence, two sines per pass; the table of the passes
// within a block is kept per thread for the last size and direction, so a
// thread transforming one size again forms it once. The passes beyond a block
// (n above 4096) read theirs from a LateFactors when given one, and run the
// recurrence as they go otherwise. Every stored value is rounded from x87
// extended precision exactly as the straightforward factor-outer loop would
// round it; only the order of independent butterflies differs.
#pragma once

#include "fourier/butterfly.h"

#include <cstddef>
#include <memory>
#include <span>
#include <vector>

namespace fourier {

// Which code computes the butterflies; all store identical bits. fastest takes
// the widest vector kernel that the CPU has.
enum class ButterflyCode { fastest, upToAvx2, x87Only };

// The factors of every pass beyond a block, for n points in one direction:
// the same recurrence the transform would run, run once, so that a transform
// reading them stores the same bits. They cost as much as forming them as
// they go (a long serial chain of x87 roundings, a quarter of a 65536-point
// transform) and depend on n and the direction alone.
class LateFactors
{
public:
    // Throws std::bad_alloc.
    LateFactors(std::size_t n, int direction);

    std::size_t size() const { return m_size; }
    int direction() const { return m_direction; }
    // The factors of the pass whose butterflies span half points, k = 0 ..
    // half - 1; half is a power of two from the block size to n / 2.
    const Twiddle* pass(std::size_t half) const;

private:
    std::size_t m_size;
    int m_direction;
    std::vector<Twiddle> m_factors;
};

// Whether transforms of n points have passes beyond a block, and so factors
// a LateFactors could hold.
bool hasLatePasses(std::size_t n);

// The forward (+1) factors of n points (hasLatePasses(n)), shared by every
// holder of them: the first asks forms them, the rest find them while one
// holder lives. Throws std::bad_alloc, and then holds nothing new.
std::shared_ptr<const LateFactors> sharedForwardFactors(std::size_t n);

// late, when not null, must be for n and direction; without it the late
// passes form their factors as they go. Allocates nothing.
void radix2Transform(std::span<double> points, int direction,
                     ButterflyCode code = ButterflyCode::fastest,
                     const LateFactors* late = nullptr);

} // namespace fourier
