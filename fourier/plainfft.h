// A plain in-place radix-2 complex FFT for the window designs and figures:
// neither needs the engine's exact arithmetic or fault reporting, only a fast
// and accurate transform of a size they choose (always a power of two).
//
// X(k) = sum x(n) e^(-2 pi i n k / P), unscaled. Real is double or long double;
// the twiddles are formed in long double either way.
#pragma once

#include <cmath>
#include <complex>
#include <cstddef>
#include <numbers>
#include <span>
#include <utility>
#include <vector>

namespace fourier {

// e^(-2 pi i k / size) for k = 0 .. size/2 - 1, from one cosine per quarter
// turn: the rest follow by symmetry, which also keeps them exactly balanced.
template <typename Real> std::vector<std::complex<Real>> plainTwiddles(std::size_t size)
{
    if (size < 4)
        return std::vector<std::complex<Real>>(size / 2, Real(1));
    const std::size_t quarter = size / 4;
    std::vector<Real> cosines(quarter + 1);
    // Angles up to an eighth of a turn only, where cosl and sinl need no
    // argument reduction, the costliest part of both.
    const auto angle = [size](std::size_t k) {
        return 2 * std::numbers::pi_v<long double> * static_cast<long double>(k) /
               static_cast<long double>(size);
    };
    for (std::size_t k = 0; 2 * k <= quarter; ++k)
        cosines[k] = Real(std::cos(angle(k)));
    for (std::size_t k = quarter / 2 + 1; k < quarter; ++k)
        cosines[k] = Real(std::sin(angle(quarter - k)));
    cosines[quarter] = Real(0);
    std::vector<std::complex<Real>> twiddles(size / 2);
    for (std::size_t k = 0; k < twiddles.size(); ++k) {
        const Real c = k <= quarter ? cosines[k] : -cosines[size / 2 - k];
        const Real s = k <= quarter ? cosines[quarter - k] : cosines[k - quarter];
        twiddles[k] = {c, -s};
    }
    return twiddles;
}

template <typename Real> void plainBitReverse(std::span<std::complex<Real>> data)
{
    const std::size_t size = data.size();
    for (std::size_t i = 1, j = 0; i < size; ++i) {
        std::size_t bit = size >> 1;
        for (; j & bit; bit >>= 1)
            j ^= bit;
        j |= bit;
        if (i < j)
            std::swap(data[i], data[j]);
    }
}

// data.size() must be a power of two (1 is allowed).
template <typename Real> void plainFft(std::span<std::complex<Real>> data)
{
    const std::size_t size = data.size();
    if (size < 2)
        return;
    plainBitReverse(data);
    const std::vector<std::complex<Real>> twiddles = plainTwiddles<Real>(size);
    // Worked on as interleaved reals: std::complex's own operators check for
    // infinities, and the compiler keeps its parts in registers less well.
    Real* const x = reinterpret_cast<Real*>(data.data());
    const Real* const t = reinterpret_cast<const Real*>(twiddles.data());
    for (std::size_t half = 1; half < size; half *= 2) {
        const std::size_t stride = size / (2 * half);
        for (std::size_t start = 0; start < size; start += 2 * half) {
            for (std::size_t k = 0; k < half; ++k) {
                const Real wRe = t[2 * k * stride];
                const Real wIm = t[2 * k * stride + 1];
                Real* const a = x + 2 * (start + k);
                Real* const b = a + 2 * half;
                const Real bRe = wRe * b[0] - wIm * b[1];
                const Real bIm = wRe * b[1] + wIm * b[0];
                b[0] = a[0] - bRe;
                b[1] = a[1] - bIm;
                a[0] += bRe;
                a[1] += bIm;
            }
        }
    }
}

} // namespace fourier
