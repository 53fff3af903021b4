// Sine and cosine of x87 long double arguments that return exactly what
// glibc's sinl and cosl return, about twice as fast on average.
//
// A double-double estimate, within 2^-71 of the value relatively, is rounded
// to the 64-bit format. glibc's result is that rounding wherever its own
// evaluation is accurate: outside its polynomial range (reduced argument below
// 0.1484375 in magnitude, where it may be off by almost an ulp) and outside a
// band around the rounding midpoints (its table-based evaluation misrounds
// there, seen up to 0.03 ulp away). Arguments in either region go to
// sinl/cosl, as do those beyond |x| = 2100 and machines without FMA.
//
// Identity with sinl/cosl is shown by exhaustive comparison only for the
// argument sets named below; callers use these functions for those and keep
// sinl/cosl elsewhere.
#pragma once

#include <cstddef>
#include <optional>

namespace fourier {

long double extendedSine(long double x);
long double extendedCosine(long double x);

// The fast evaluation alone: the value when it is certain of glibc's result,
// nothing when the argument needs sinl/cosl.
std::optional<long double> certainSine(long double x);
std::optional<long double> certainCosine(long double x);

// The analysis signal's arguments (0.01 i) m, 0.075 i and 0.5 i are verified
// for sample numbers i up to this and harmonics m from 0 to the next constant.
inline constexpr int kTrigVerifiedSamples = 2048;
inline constexpr int kTrigVerifiedHarmonics = 100;
// The centred windows' arguments (d c) / N, c one of pi, 2pi, 4pi, 6pi, are
// verified for power-of-two sizes N up to this.
inline constexpr std::size_t kTrigVerifiedWindowSize = 65536;

} // namespace fourier
