// The vector butterfly kernel, written once over a small set of vector
// operations (the Ops parameter) so that it can be compiled for AVX2 and for
// AVX-512. It stores exactly the doubles of butterflyX87 (butterfly.h).
//
// What the x87 butterfly stores is a double rounding: the exact result is
// rounded to the 64-bit significand and then to double (for u*b -/+ v*c the two
// products and their difference are each rounded to 64 bits first).
// - A sum s + e of two doubles (s the double sum, e its exact error from TwoSum)
//   is rounded to 64 bits by rounding e to the 64-bit grid of s's binade
//   (exactmath/twosum.h says how that is exact); the double sum of s and that
//   rounded e is then the second rounding. Below a power of two s the grid is
//   finer, but there both roundings can only end at s: the boundary below s
//   lies on either grid, and a tie there goes to the even s.
// - For u*b -/+ v*c the kernel computes the correctly rounded double r of the
//   exact value with FMA and TwoSum, with the exact distance rho from it, and
//   bounds how far the x87 intermediate can lie from the exact value. When
//   |rho| plus that bound stays below half an ulp of r (and r is not a power of
//   two), the x87 result is r as well; so it is when the exact value is a
//   double. Otherwise the lane is left to the x87 butterfly.
// Lanes left to the x87 butterfly also include every butterfly with an input
// beyond 2^1000, an infinity or a NaN; such inputs never reach a vector
// arithmetic instruction, so the kernel raises no fault flag that the x87
// butterfly would not.
#pragma once

#include "exactmath/twosum.h"
#include "fourier/butterfly.h"

#include <cstddef>

namespace fourier::exactkernel {

// Inputs up to this stay far from overflow through every step below.
inline constexpr double kInputLimit = 0x1p1000;
inline constexpr double kTwiddleLimit = 2.0;
// The x87 intermediate of u*b -/+ v*c lies within 2^-64 (|u*b| + |v*c|) for the
// two products and 2^-64 of their difference, so below 2^-63 (1 + 2^-60) times
// (|u*b| + |v*c|). The factor (1 + 2^-7) also covers the error of the
// correction term (below 2^-103 of the same sum) and the rounding of the bound.
inline constexpr double kProductSlack = 0x1p-63 * (1.0 + 0x1p-7);
// Products of factors of at least this magnitude have exact FMA error terms
// (their lowest bit lies above 2^-1074).
inline constexpr double kTameLimit = 0x1p-480;
// Covers absolute errors of subnormal partial results.
inline constexpr double kAbsoluteSlack = 0x1p-1000;
// Half an ulp of 2^E is 2^(E-53).
inline constexpr double kHalfUlpScale = 0x1p-53;

template <typename Ops> struct Kernel
{
    using Vec = typename Ops::Vec;
    using Mask = typename Ops::Mask;
    static constexpr int kLanes = Ops::kLanes;
    using Exact = exactmath::ExactSum<Ops>;

    static Mask notPowerOfTwo(Vec x, Vec power) { return Ops::notEqual(Ops::abs(x), power); }

    // a + b rounded to 64 bits, then to double.
    static Vec sum(Vec a, Vec b)
    {
        const typename Exact::Pair s = Exact::twoSum(a, b);
        const Vec grid = Exact::gridOf(Ops::exponentPower(s.hi));
        // -e rounded to the grid; taking it away keeps the sign of a zero s.
        // -e + grid is the very sum grid - e, so negating e first adds no rounding.
        const Vec minusERounded = Exact::toGrid(Ops::negate(s.lo), grid);
        return Ops::sub(s.hi, minusERounded);
    }

    // a*b + c*d as the x87 butterfly rounds it. In tame lanes each product is
    // exactly zero or large enough for its FMA error term to be exact.
    static Vec dot(Vec a, Vec b, Vec c, Vec d, Mask tame, Mask& ok)
    {
        const Vec p1 = Ops::mul(a, b);
        const Vec e1 = Ops::fmsub(a, b, p1);
        const Vec p2 = Ops::mul(c, d);
        const Vec e2 = Ops::fmsub(c, d, p2);
        const Vec s = Ops::add(p1, p2);
        const Vec t = Exact::error(p1, p2, s);
        const Vec zero = Ops::set(0.0);
        const Vec errors = Ops::add(e1, e2);
        const Vec w = Ops::add(errors, t);
        // A sum of doubles is zero only when it is exactly zero, so when t and
        // e1 + e2 are, and the error terms are exact, s is the exact value and
        // both roundings leave it: that covers zero and power-of-two results.
        // As s - (0 - w), a zero s then keeps its sign.
        const Vec r = Ops::sub(s, Ops::sub(zero, w));
        const Mask exact =
            Ops::maskAnd(tame, Ops::maskAnd(Ops::equal(t, zero), Ops::equal(errors, zero)));
        const Vec rho = Exact::error(s, w, r);
        const Vec magnitude = Ops::add(Ops::abs(p1), Ops::abs(p2));
        const Vec distance = Ops::fmadd(magnitude, Ops::set(kProductSlack),
                                        Ops::add(Ops::abs(rho), Ops::set(kAbsoluteSlack)));
        const Vec power = Ops::exponentPower(r);
        const Vec halfUlp = Ops::mul(power, Ops::set(kHalfUlpScale));
        ok = Ops::maskAnd(ok, Ops::maskOr(exact, Ops::maskAnd(notPowerOfTwo(r, power),
                                                              Ops::less(distance, halfUlp))));
        return r;
    }

    static Mask within(Vec x, double limit) { return Ops::lessEqual(Ops::abs(x), Ops::set(limit)); }

    // Zero, or at least kTameLimit in magnitude.
    static Mask tame(Vec x)
    {
        return Ops::maskOr(Ops::equal(x, Ops::set(0.0)),
                           Ops::lessEqual(Ops::set(kTameLimit), Ops::abs(x)));
    }

    // The new parts of kLanes butterflies, one per lane, and the lanes whose
    // bits are proven; none is when an input is out of range.
    struct Outcome
    {
        Vec topRe, topIm, bottomRe, bottomIm;
        unsigned proven;
    };

    static Outcome compute(Vec topRe, Vec topIm, Vec bottomRe, Vec bottomIm, Vec u, Vec v)
    {
        const Mask inRange = Ops::maskAnd(
            Ops::maskAnd(
                Ops::maskAnd(within(topRe, kInputLimit), within(topIm, kInputLimit)),
                Ops::maskAnd(within(bottomRe, kInputLimit), within(bottomIm, kInputLimit))),
            Ops::maskAnd(within(u, kTwiddleLimit), within(v, kTwiddleLimit)));
        if (Ops::bits(inRange) != Ops::kAllLanes)
            return {topRe, topIm, bottomRe, bottomIm, 0};
        Mask ok = inRange;
        const Mask tameLanes = Ops::maskAnd(Ops::maskAnd(tame(u), tame(v)),
                                            Ops::maskAnd(tame(bottomRe), tame(bottomIm)));
        const Vec re = dot(u, bottomRe, Ops::negate(v), bottomIm, tameLanes, ok);
        const Vec im = dot(u, bottomIm, v, bottomRe, tameLanes, ok);
        return {sum(topRe, re), sum(topIm, im), sum(topRe, Ops::negate(re)),
                sum(topIm, Ops::negate(im)), Ops::bits(ok)};
    }

    // kLanes butterflies k .. k + kLanes - 1 of a run. Unpacking two
    // interleaved loads puts butterfly laneButterfly(l) in lane l.
    static int laneButterfly(int lane) { return (lane % 2) * (kLanes / 2) + lane / 2; }

    static void run(double* top, double* bottom, const Twiddle* factors)
    {
        const Vec t0 = Ops::load(top);
        const Vec t1 = Ops::load(top + kLanes);
        const Vec b0 = Ops::load(bottom);
        const Vec b1 = Ops::load(bottom + kLanes);
        const Vec w0 = Ops::load(&factors[0].u);
        const Vec w1 = Ops::load(&factors[kLanes / 2].u);
        const Outcome out =
            compute(Ops::unpackLow(t0, t1), Ops::unpackHigh(t0, t1), Ops::unpackLow(b0, b1),
                    Ops::unpackHigh(b0, b1), Ops::unpackLow(w0, w1), Ops::unpackHigh(w0, w1));
        if (out.proven == Ops::kAllLanes) {
            Ops::store(top, Ops::unpackLow(out.topRe, out.topIm));
            Ops::store(top + kLanes, Ops::unpackHigh(out.topRe, out.topIm));
            Ops::store(bottom, Ops::unpackLow(out.bottomRe, out.bottomIm));
            Ops::store(bottom + kLanes, Ops::unpackHigh(out.bottomRe, out.bottomIm));
            return;
        }
        double tops[2 * kLanes];
        double bottoms[2 * kLanes];
        Ops::store(tops, Ops::unpackLow(out.topRe, out.topIm));
        Ops::store(tops + kLanes, Ops::unpackHigh(out.topRe, out.topIm));
        Ops::store(bottoms, Ops::unpackLow(out.bottomRe, out.bottomIm));
        Ops::store(bottoms + kLanes, Ops::unpackHigh(out.bottomRe, out.bottomIm));
        for (int lane = 0; lane < kLanes; ++lane) {
            const int j = laneButterfly(lane);
            keepOrRedo(out.proven & (1u << lane), top + 2 * j, bottom + 2 * j, tops + 2 * j,
                       bottoms + 2 * j, factors[j]);
        }
    }

    // Stores a proven lane's results, or runs the x87 butterfly on the inputs
    // that memory still holds.
    static void keepOrRedo(bool proven, double* top, double* bottom, const double* newTop,
                           const double* newBottom, Twiddle factor)
    {
        if (!proven) {
            butterflyX87(top, bottom, factor);
            return;
        }
        top[0] = newTop[0];
        top[1] = newTop[1];
        bottom[0] = newBottom[0];
        bottom[1] = newBottom[1];
    }

    static void runAll(double* top, double* bottom, const Twiddle* factors, std::size_t count)
    {
        for (std::size_t k = 0; k < count; k += kLanes)
            run(top + 2 * k, bottom + 2 * k, factors + k);
    }
};

} // namespace fourier::exactkernel
