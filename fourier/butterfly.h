// The radix-2 butterfly in its defining arithmetic: every formula evaluated in
// x87 extended precision from stored doubles and rounded to double once, where
// its result is stored. The vector kernels must reproduce these bits.
#pragma once

#include <cstddef>

namespace fourier {

// A twiddle factor u + iv as the recurrence stores it.
struct Twiddle
{
    double u;
    double v;
};

// top and bottom each point at an interleaved (re, im) pair.
inline void butterflyX87(double* top, double* bottom, Twiddle w)
{
    const long double u = w.u;
    const long double v = w.v;
    const double re = static_cast<double>(u * bottom[0] - v * bottom[1]);
    const double im = static_cast<double>(u * bottom[1] + v * bottom[0]);
    const long double topRe = top[0];
    const long double topIm = top[1];
    bottom[0] = static_cast<double>(topRe - re);
    bottom[1] = static_cast<double>(topIm - im);
    top[0] = static_cast<double>(topRe + re);
    top[1] = static_cast<double>(topIm + im);
}

// Butterflies k = 0 .. count - 1 of one block: point k of top with point k of
// bottom = top + 2 * half (in doubles), factor factors[k].
using ButterflyRun = void (*)(double* top, double* bottom, const Twiddle* factors,
                              std::size_t count);

inline void butterflyRunX87(double* top, double* bottom, const Twiddle* factors, std::size_t count)
{
    for (std::size_t k = 0; k < count; ++k)
        butterflyX87(top + 2 * k, bottom + 2 * k, factors[k]);
}

} // namespace fourier
