// Helpers shared by the engine's tests.
#pragma once

#include "fourier/fastfourier.h"

#include <algorithm>
#include <cstddef>
#include <random>
#include <vector>

namespace fftest {

// The engine has no writer for imaginary parts; the buffer behind the const
// view is the component's own non-const vector, so tests write it in place.
inline double* writablePoints(TFastFourier& fft)
{
    return const_cast<double*>(fft.PointData().data());
}

// Zero-based point p set to (re, im).
inline void setPoint(TFastFourier& fft, int p, double re, double im)
{
    writablePoints(fft)[2 * p] = re;
    writablePoints(fft)[2 * p + 1] = im;
}

inline std::vector<double> randomValues(std::size_t count, unsigned seed, double scale = 1.0)
{
    std::mt19937_64 generator(seed);
    std::uniform_real_distribution<double> uniform(-scale, scale);
    std::vector<double> values(count);
    for (double& value : values)
        value = uniform(generator);
    return values;
}

// Resizes the component to the values' point count and writes them in.
inline void load(TFastFourier& fft, const std::vector<double>& interleaved)
{
    fft.SetSpectrumSize(static_cast<int>(interleaved.size() / 2));
    std::copy(interleaved.begin(), interleaved.end(), writablePoints(fft));
}

inline std::vector<double> contents(const TFastFourier& fft)
{
    return {fft.PointData().begin(), fft.PointData().end()};
}

} // namespace fftest
