// Sine and cosine of x87 long double arguments that return exactly what
// glibc's sinl and cosl return, one at a time or for whole arrays.
//
// A double-double estimate is rounded to the 64-bit format when the rounding
// is proven to be glibc's (trigkernel.h says how); every other argument goes
// to sinl/cosl: those near a rounding midpoint, beyond |x| = 2100, very small,
// not finite, and all of them on machines without FMA.
//
// Identity with sinl/cosl is shown by exhaustive comparison only for the
// argument sets named below; callers use these functions for those and keep
// sinl/cosl elsewhere.
#pragma once

#include <cstddef>
#include <optional>
#include <span>

namespace exactmath {

long double extendedSine(long double x);
long double extendedCosine(long double x);

// The fast evaluation alone: the value when it is certain of glibc's result,
// nothing when the argument needs sinl/cosl.
std::optional<long double> certainSine(long double x);
std::optional<long double> certainCosine(long double x);

// Which code evaluates a batch; every choice gives the same bits. fastest
// takes the widest vector unit the CPU has (AVX-512, else AVX2 with FMA).
enum class TrigCode { fastest, upToAvx2, scalar };

// results[i] = sinl(arguments[i]) (cosl for the cosines), bit for bit, for
// every i. results may be the very array of the arguments, but must not
// overlap it otherwise. Answers how many values were left to sinl/cosl.
// Arrays of different sizes raise std::invalid_argument and change nothing.
// Allocates nothing.
std::size_t extendedSines(std::span<const long double> arguments, std::span<long double> results,
                          TrigCode code = TrigCode::fastest);
std::size_t extendedCosines(std::span<const long double> arguments, std::span<long double> results,
                            TrigCode code = TrigCode::fastest);

// The analysis signal's arguments (0.01 i) m, 0.075 i and 0.5 i are verified
// for sample numbers i up to this and harmonics m from 0 to the next constant.
inline constexpr int kTrigVerifiedSamples = 2048;
inline constexpr int kTrigVerifiedHarmonics = 100;
// The centred windows' arguments (d c) / N, c one of pi, 2pi, 4pi, 6pi, are
// verified for power-of-two sizes N up to this.
inline constexpr std::size_t kTrigVerifiedWindowSize = 65536;

} // namespace exactmath
