// The batch evaluators of trigkernel.h on each vector unit, private to the
// engine. Each needs its instruction set at run time; the caller checks with
// the matching function of cpufeatures.h.
#pragma once

#include <cstddef>
#include <cstdint>

namespace exactmath {

// For i < count (a multiple of 8): hi[i] + lo[i] is glibc's result for the
// argument xh[i] + xl[i] (sine for quarterTurns 0, cosine for 1) where
// proven[i] is 1; where it is 0 the lane needs sinl/cosl.
using TrigEvaluator = void (*)(const double* xh, const double* xl, std::size_t count,
                               int quarterTurns, double* hi, double* lo, std::uint8_t* proven);

void trigEvaluateAvx2(const double* xh, const double* xl, std::size_t count, int quarterTurns,
                      double* hi, double* lo, std::uint8_t* proven);
void trigEvaluateAvx512(const double* xh, const double* xl, std::size_t count, int quarterTurns,
                        double* hi, double* lo, std::uint8_t* proven);

} // namespace exactmath
