// Constants of the engine's extended-precision arithmetic. Every formula of
// the windows and the transform is evaluated in x87 long double and rounded to
// double only where its result is stored; the constants are the multiples of
// pi rounded once to that format.
#pragma once

#include <cfloat>

static_assert(LDBL_MANT_DIG == 64, "the engine's results are defined in the x87 80-bit format");

namespace exactmath {

inline constexpr long double kPi = 3.14159265358979323846264338327950288L;
inline constexpr long double kTwoPi = 6.28318530717958647692528676655900577L;
inline constexpr long double kFourPi = 12.5663706143591729538505735331180115L;
inline constexpr long double kSixPi = 18.8495559215387594307758602996770173L;

// Scaling by a power of two is exact, so these hold for the correctly rounded
// constants; several exact identities between window arguments rely on them.
static_assert(kTwoPi == 2 * kPi && kFourPi == 4 * kPi);

} // namespace exactmath
