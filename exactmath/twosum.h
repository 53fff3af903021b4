// The exact steps that the exact kernels (trigkernel.h here, the butterfly
// kernel of fourier) both build on, over the same vector operations (the Ops
// parameter: one double, four or eight lanes): TwoSum, and rounding a value
// to the 64-bit grid of a binade.
//
// Rounding to the grid. An x87 result is a double-double hi + lo rounded to a
// 64-bit significand; on the binade of hi that is rounding lo to a grid of
// 2^(E-63) for hi in [2^E, 2^(E+1)). A constant whose ulp is that grid, added
// and taken away, does this exactly for |lo| far below it, with ties to even
// as the x87 rounds. Below a power of two hi the grid is finer; each kernel
// says why that case cannot hurt it or refuses it.
//
// Each kernel compiles this under its own instruction set: include it only
// where the kernel itself is included, inside the same `#pragma GCC target`
// region.
#pragma once

namespace exactmath {

// 1.5 * 2^(E-11) has an ulp of 2^(E-63), the 64-bit grid of binade E: adding
// and taking it away rounds a value far below it to that grid.
inline constexpr double kGridScale = 0x1.8p-11;
static_assert(kGridScale * 0x1p11 == 1.5, "the grid constant's ulp is 2^-63 of its binade's base");

template <typename Ops> struct ExactSum
{
    using Vec = typename Ops::Vec;

    struct Pair
    {
        Vec hi;
        Vec lo;
    };

    // The exact error of s = a + b (TwoSum); s is taken as given, so a caller
    // that formed the sum differently (say as a - (0 - b), for the sign of a
    // zero) still gets its exact error.
    static Vec error(Vec a, Vec b, Vec s)
    {
        const Vec bVirtual = Ops::sub(s, a);
        const Vec aVirtual = Ops::sub(s, bVirtual);
        return Ops::add(Ops::sub(a, aVirtual), Ops::sub(b, bVirtual));
    }

    static Pair twoSum(Vec a, Vec b)
    {
        const Vec s = Ops::add(a, b);
        return {s, error(a, b, s)};
    }

    // The constant that rounds to the 64-bit grid of the binade whose base is
    // power (a result of Ops::exponentPower).
    static Vec gridOf(Vec power) { return Ops::mul(power, Ops::set(kGridScale)); }

    // x rounded to the grid whose spacing is grid / (1.5 * 2^52).
    static Vec toGrid(Vec x, Vec grid) { return Ops::sub(Ops::add(x, grid), grid); }
};

} // namespace exactmath
