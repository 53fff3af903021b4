// The exact sine and cosine kernel, written once over a set of vector
// operations (the Ops parameter: one double, four or eight lanes) so that the
// scalar, AVX2 and AVX-512 paths run the same arithmetic. For each lane it
// either proves which x87 long double glibc's sinl (or cosl) returns, and
// gives it as hi + lo, or declines the lane.
//
// Why the proof holds. glibc reduces x to y0 + y1 = x - k pi/2 (y0 the
// argument rounded to 64 bits, y1 the rest) and then
// - for |y0| < 0.1484375 evaluates a polynomial in y0 alone, ignoring y1;
// - above it, adds table values and a short polynomial in y0 + y1.
// Either way its result is the 64-bit rounding of the function's value at the
// argument it uses, except within a small distance of a rounding midpoint:
// misrounding was seen up to 0.03 ulp away. So the kernel forms the same
// argument (r to within 2^-94 in the table range; y0 itself, proven to be r's
// rounding, in the polynomial range), evaluates the function to within 2^-80
// relatively as a double-double, and proves the rounding only when no
// midpoint lies within kBandUlps ulp (twice the distance seen, plus that
// error). Lanes beyond |x| = 2100, below 2^-20, with a reduced argument so
// close to 0 that y0 cannot be proven, or at a boundary of these cases are
// declined; so are inputs that are not finite numbers, which the caller has
// already replaced by 0.
//
// Every operation is an exact step (TwoSum, TwoProduct by FMA, an exact
// remainder) or a rounding whose error the bounds below account for; the
// contraction of a + b * c into FMA is off, so each step rounds as written.
#pragma once

#include "exactmath/twosum.h"

#include <cstddef>
#include <cstdint>

namespace exactmath::trigkernel {

// Beyond this the quadrant count would need more than 11 bits.
inline constexpr double kLargestArgument = 2100;
// Smaller arguments go to sinl/cosl, which answer them quickly; below it the
// terms of the evaluation could underflow.
inline constexpr double kSmallestArgument = 0x1p-20;
// glibc's boundary between its polynomial and its table evaluation.
inline constexpr double kPolynomialLimit = 0.1484375;
// A reduced argument from a non-zero quadrant count must be at least this for
// its 64-bit rounding to be proven from an estimate within 2^-94.
inline constexpr double kSmallestReduced = 0x1p-12;
// Relative width of the band around the reduced argument within which its
// 64-bit rounding must not change: 2^-76 of r is, from r = 2^-12 up, at least
// 2^6 times the estimate's error, and far more than glibc's own rounding of
// its three-part reduction to y0 (below 2^-117 of r) can move it.
inline constexpr double kReducedBand = 0x1p-76;
// Half the width of the band around the result, in units of 2^E for a result
// in [2^E, 2^(E+1)): 2^-67 is 1/16 ulp of the 64-bit format, twice the
// largest distance from a midpoint at which glibc was seen to misround; 2^-76
// covers this estimate's error (below 2^-80 of a value under 2^(E+1)).
inline constexpr double kBandScale = 0x1p-67 + 0x1p-76;

// pi/2 in pieces of at most 42 significant bits, so that k times each is
// exact for |k| < 2^11; together they carry 126 bits.
inline constexpr double kHalfPi1 = 0x1.921fb54442800p+0;
inline constexpr double kHalfPi2 = 0x1.4611a62633000p-42;
inline constexpr double kHalfPi3 = 0x1.45c06e0e68800p-86;
inline constexpr double kTwoOverPi = 0x1.45f306dc9c883p-1;
// Adding 1.5 * 2^52 rounds a value below 2^51 to an integer, held in the low
// bits of the sum's significand (two's complement modulo 2^51 for negative
// values, as 1.5 * 2^52 is a multiple of every power of two they use).
inline constexpr double kRoundingShift = 0x1.8p52;
static_assert(kLargestArgument * kTwoOverPi < 0x1p11, "quadrant counts fit the pi/2 pieces");
static_assert(static_cast<long long>(kRoundingShift) % 4 == 0,
              "the two lowest bits of the shifted count are the quadrant");

// sin(j/64) and cos(j/64) as double-double, j = 0..51, computed with bc -l.
struct GridPoint
{
    double sinHi;
    double sinLo;
    double cosHi;
    double cosLo;
};
inline constexpr GridPoint kGrid[] = {
    {0x0.0p+0, 0x0.0p+0, 0x1.0000000000000p+0, 0x0.0p+0},
    {0x1.fffaaaaeeeed5p-7, -0x1.2ab639a9f0776p-63, 0x1.fff000155549fp-1, 0x1.28a28a03a5ef3p-55},
    {0x1.ffeaaaeeee86fp-6, -0x1.cd406fb224ae2p-60, 0x1.ffc00155527d3p-1, -0x1.3b54492d89b5bp-55},
    {0x1.7fdc01032fba9p-5, -0x1.599bdf46e997ap-59, 0x1.ff7006bfdf99fp-1, -0x1.8b3b560648d5fp-56},
    {0x1.ffaaaeeed4edbp-5, -0x1.2d16d32684b69p-59, 0x1.ff0015549f4d3p-1, 0x1.328387b99426fp-55},
    {0x1.3facb12d1755bp-4, -0x1.921915299468bp-58, 0x1.fe7034129ef6fp-1, -0x1.cbf4337c96f97p-57},
    {0x1.7f701032550e4p-4, 0x1.afc2d1800501ap-60, 0x1.fdc06bf7e6b9bp-1, 0x1.31902b535f8dbp-55},
    {0x1.bf1b78568391dp-4, 0x1.e91841dea4cc8p-58, 0x1.fcf0c800e99b1p-1, 0x1.ea3d786d186acp-57},
    {0x1.feaaeee86ee36p-4, -0x1.afcb2bcc6f03bp-59, 0x1.fc015527d5bd3p-1, 0x1.b68f35094efb8p-55},
    {0x1.1f0d3d7afceafp-3, -0x1.6ef95099769a5p-57, 0x1.faf22263c4bd3p-1, -0x1.52ace133a2769p-58},
    {0x1.3eb312c5d66cbp-3, 0x1.47d666b66cb91p-57, 0x1.f9c340a7cc428p-1, 0x1.c5b6b063b7462p-55},
    {0x1.5e44fcfa126f3p-3, -0x1.6f443063f89b6p-57, 0x1.f874c2e1eecf6p-1, -0x1.c6514e1332b16p-55},
    {0x1.7dc102fbaf2b5p-3, 0x1.5ab50e23c97c3p-59, 0x1.f706bdf9ece1cp-1, -0x1.698c80c36dcb4p-55},
    {0x1.9d252d0cec312p-3, 0x1.9c43d80b1137dp-58, 0x1.f57948cff6797p-1, 0x1.e3a0d3e03b1d4p-57},
    {0x1.bc6f84edc6199p-3, 0x1.9c1a56a7b0cabp-57, 0x1.f3cc7c3b3d16ep-1, -0x1.21a3ad28a3494p-57},
    {0x1.db9e15fb5a5d0p-3, -0x1.32e20d6cc6fc2p-57, 0x1.f20073086649fp-1, 0x1.b940416c1984bp-56},
    {0x1.faaeed4f31577p-3, -0x1.15d88508e32b8p-57, 0x1.f01549f7deea1p-1, 0x1.d3c1e99e5cafdp-55},
    {0x1.0cd00cef36436p-2, -0x1.9fb0a0c93e2b4p-56, 0x1.ee0b1fbc0f11cp-1, -0x1.bfd2380bbc3b1p-59},
    {0x1.1c37d64c6b876p-2, 0x1.46076fe0dcff4p-56, 0x1.ebe214f76efa8p-1, -0x1.02f9f12ba543ep-55},
    {0x1.2b8ddc43eb49fp-2, 0x1.1553899f2d807p-57, 0x1.e99a4c3a7cd83p-1, -0x1.2264b1bc53ce8p-55},
    {0x1.3ad129769d3d8p-2, 0x1.03d550487839ap-63, 0x1.e733ea0193d40p-1, -0x1.6428b3546ce13p-55},
    {0x1.4a00c9b0f3d20p-2, 0x1.823ba6bb08eadp-56, 0x1.e4af14b2a449cp-1, -0x1.68ca02e8a6833p-55},
    {0x1.591bc9fa2f597p-2, 0x1.7c74bac3fe0cbp-57, 0x1.e20bf49acd6c1p-1, -0x1.660aec7ef636bp-58},
    {0x1.682138a38d7f7p-2, -0x1.d889202444aadp-56, 0x1.df4ab3ebd875ep-1, -0x1.e2d8a7e6736c4p-55},
    {0x1.7710255764214p-2, -0x1.6ead7314bb6cep-57, 0x1.dc6b7eb995912p-1, 0x1.4b364776dcd35p-58},
    {0x1.85e7a12826949p-2, 0x1.8a40e9b5face0p-56, 0x1.d96e82f71a9dcp-1, 0x1.ff61bd5d2039dp-55},
    {0x1.94a6be9f546c5p-2, -0x1.69ce13e683f58p-56, 0x1.d653f073e4040p-1, -0x1.76236434bec37p-55},
    {0x1.a34c91cc50ccap-2, -0x1.a310e3b50cecdp-58, 0x1.d31bf8d8d7c06p-1, 0x1.e60dd3089cbddp-56},
    {0x1.b1d8305321617p-2, -0x1.ae242cb99f519p-56, 0x1.cfc6cfa52ad9fp-1, 0x1.8b5b5508f2a0dp-55},
    {0x1.c048b17b140a3p-2, 0x1.19fe6757e9fa7p-57, 0x1.cc54aa2b2972ep-1, 0x1.4ee162ba83a98p-57},
    {0x1.ce9d2e3d4a51fp-2, -0x1.2fc8a12dae298p-57, 0x1.c8c5bf8ce1a84p-1, 0x1.ab3d1a1590123p-56},
    {0x1.dcd4c15329c9ap-2, 0x1.0d4c6e171fd9ap-56, 0x1.c51a48b8b175ep-1, -0x1.1bbb43b9aa880p-57},
    {0x1.eaee8744b05f0p-2, -0x1.789b43c9b027dp-58, 0x1.c1528065b7d50p-1, -0x1.892111312e828p-55},
    {0x1.f8e99e76abc97p-2, 0x1.9d950af2d00a3p-58, 0x1.bd6ea310294f5p-1, 0x1.31bbcc88c109dp-56},
    {0x1.0362939c69955p-1, -0x1.2d8cd78397b01p-55, 0x1.b96eeef58840ep-1, 0x1.45a3cc78fade0p-58},
    {0x1.0a4021e9e1001p-1, -0x1.6f643a13914f6p-55, 0x1.b553a410c104ep-1, 0x1.8ff7947027a15p-58},
    {0x1.110d0c4b69c3bp-1, 0x1.d918998809981p-55, 0x1.b11d04162a4c6p-1, 0x1.1dd561efbc0c2p-56},
    {0x1.17c8e5f2eedb0p-1, 0x1.35e57102e2488p-57, 0x1.accb526f69de5p-1, 0x1.8fb6a8dd6b6ccp-55},
    {0x1.1e7343236574cp-1, 0x1.22a3fa4f41d5ap-56, 0x1.a85ed4373e02dp-1, 0x1.9be06385ec792p-57},
    {0x1.250bb93788bbbp-1, 0x1.ea3d02457bccep-56, 0x1.a3d7d0352bdcfp-1, -0x1.68dbaeca19669p-55},
    {0x1.2b91dea88421ep-1, -0x1.fa371db216ab0p-55, 0x1.9f368ed912f85p-1, -0x1.1d200c5791606p-55},
    {0x1.32054b148bc4fp-1, 0x1.f6b42095a135bp-55, 0x1.9a7b5a36a6514p-1, 0x1.722cfcc9fa7a9p-55},
    {0x1.386597456282bp-1, -0x1.10fada93b07a8p-56, 0x1.95a67e00cb1fdp-1, -0x1.0befda21f862dp-55},
    {0x1.3eb25d36cd53ap-1, -0x1.be570e1570fc0p-58, 0x1.90b84784ddaf7p-1, -0x1.0feb10ab93b87p-56},
    {0x1.44eb381cf386bp-1, -0x1.3ed6c1e6a5505p-55, 0x1.8bb105a5dc900p-1, 0x1.863e03e9474c1p-55},
    {0x1.4b0fc46aab761p-1, 0x1.0da05738cc59cp-61, 0x1.869108d77a6c6p-1, 0x1.338ffe2bfe9ddp-56},
    {0x1.511f9fd7b351cp-1, -0x1.5c0e861c48831p-55, 0x1.8158a31916d5dp-1, -0x1.de8b90b8228dep-57},
    {0x1.571a6966d59b3p-1, 0x1.c843b4d0fb197p-58, 0x1.7c0827f09e54fp-1, -0x1.c73d6d72aee68p-57},
    {0x1.5cffc16bf8f0dp-1, 0x1.96cb370eb578ap-55, 0x1.769fec655211fp-1, -0x1.827d5cf8c68c5p-57},
    {0x1.62cf49921ac79p-1, -0x1.edd9855b6241ap-55, 0x1.712046fa77678p-1, 0x1.425b0a5029c81p-55},
    {0x1.6888a4e134b2fp-1, -0x1.6b7d37644d5e6p-55, 0x1.6b898fa9efb5dp-1, 0x1.15ac786ccf4b2p-56},
    {0x1.6e2b77c40bde1p-1, -0x1.0e729857fad53p-56, 0x1.65dc1fdeb8cbap-1, -0x1.97c1b47337c77p-58},
};

inline constexpr int kGridRows = sizeof(kGrid) / sizeof(kGrid[0]);
static_assert(sizeof(GridPoint) == 4 * sizeof(double), "gatherRow reads rows of four doubles");
// Reduced arguments stay below pi/4 + 2^-40, whose nearest grid point is 50.
static_assert(kGridRows == 52 && kGridRows <= 64, "gatherRow takes six index bits");

template <typename Ops> struct Kernel
{
    using Vec = typename Ops::Vec;
    using Mask = typename Ops::Mask;
    static constexpr int kLanes = Ops::kLanes;
    using Exact = ExactSum<Ops>;
    using Pair = typename Exact::Pair;

    static Vec set(double x) { return Ops::set(x); }

    // Exact when |a| >= |b|.
    static Pair fastTwoSum(Vec a, Vec b)
    {
        const Vec s = Ops::add(a, b);
        return {s, Ops::sub(b, Ops::sub(s, a))};
    }

    static Pair twoProduct(Vec a, Vec b)
    {
        const Vec p = Ops::mul(a, b);
        return {p, Ops::fmsub(a, b, p)};
    }

    // Whether hi + lo and every value within band of it round alike on the
    // 64-bit grid of hi's binade. A power-of-two hi is refused: below it the
    // grid is finer.
    static Mask roundsAlike(Pair x, Vec band, Vec grid, Vec power)
    {
        const Vec up = Exact::toGrid(Ops::add(x.lo, band), grid);
        const Vec down = Exact::toGrid(Ops::sub(x.lo, band), grid);
        return Ops::maskAnd(Ops::equal(up, down), Ops::notEqual(Ops::abs(x.hi), power));
    }

    // x - k pi/2 with |x - k pi/2| <= about pi/4, to within 2^-94: x's high part
    // minus k times the first piece is exact, and so is its sum with k times
    // the second; what remains is below 2^-42 and rounds once or twice.
    // shifted holds k + quarterTurns in its low bits.
    struct Reduced
    {
        Pair r;
        Vec k;
        Vec shifted;
    };

    static Reduced reduce(Vec xh, Vec xl, int quarterTurns)
    {
        const Vec shifted = Ops::add(Ops::mul(xh, set(kTwoOverPi)), set(kRoundingShift));
        const Vec k = Ops::sub(shifted, set(kRoundingShift));
        const Vec minusK = Ops::negate(k);
        const Pair s =
            Exact::twoSum(Ops::fmadd(minusK, set(kHalfPi1), xh), Ops::mul(minusK, set(kHalfPi2)));
        const Vec lo = Ops::sub(Ops::add(s.lo, xl), Ops::mul(k, set(kHalfPi3)));
        return {fastTwoSum(s.hi, lo), k, Ops::add(shifted, set(quarterTurns))};
    }

    // sin(c + t), or cos(c + t) in cosine lanes, for r = c + t >= 0, c = j/64
    // the nearest grid point, |t| <= 1/128:
    //   sin(c + t) = s + s (cos t - 1) + c sin t,
    //   cos(c + t) = c + c (cos t - 1) - s sin t,
    // that is a + a (cos t - 1) + b sin t. The products b th and a th^2/2, and
    // b times th^3/6 (kept as q + qTail with an exact remainder), are exact
    // pairs; the rest of sin t - t is below 2^-42 and the rest of cos t - 1
    // below 2^-32, so double precision gives them to 2^-93. Terms in the low
    // part tl of r up to tl th^2 / 2 are kept; tl is below 2^-53 r. The result
    // is within 2^-80 of the value relatively, down to r = 2^-20.
    static Pair sineOfReduced(Pair r, Mask cosine)
    {
        const Vec jShifted = Ops::add(Ops::mul(r.hi, set(64.0)), set(kRoundingShift));
        const Vec j = Ops::sub(jShifted, set(kRoundingShift));
        const Vec th = Ops::sub(r.hi, Ops::mul(j, set(0x1p-6)));
        const Vec tl = r.lo;
        const Pair square = twoProduct(th, th);
        const Vec v = square.hi;
        const Pair cube = twoProduct(th, v);
        const Vec q = Ops::mul(cube.hi, set(1.0 / 6));
        const Vec remainder = Ops::fmadd(Ops::negate(q), set(6.0), cube.hi);
        const Vec qTail =
            Ops::mul(Ops::add(Ops::add(remainder, cube.lo), Ops::mul(th, square.lo)), set(1.0 / 6));
        const Vec higher = Ops::mul(
            Ops::mul(cube.hi, v),
            Ops::add(set(1.0 / 120),
                     Ops::mul(v, Ops::add(set(-1.0 / 5040), Ops::mul(v, set(1.0 / 362880))))));
        const Vec sineRest = Ops::sub(Ops::sub(higher, qTail), Ops::mul(Ops::mul(set(0.5), v), tl));
        const Vec cosineTail = Ops::sub(
            Ops::sub(Ops::mul(Ops::mul(v, v),
                              Ops::add(set(1.0 / 24),
                                       Ops::mul(v, Ops::add(set(-1.0 / 720),
                                                            Ops::mul(v, set(1.0 / 40320)))))),
                     Ops::mul(th, tl)),
            Ops::mul(set(0.5), square.lo));
        const double* grid = &kGrid[0].sinHi;
        const Pair s{Ops::gatherRow(grid, jShifted, 0), Ops::gatherRow(grid, jShifted, 1)};
        const Pair c{Ops::gatherRow(grid, jShifted, 2), Ops::gatherRow(grid, jShifted, 3)};
        const Pair a{Ops::select(cosine, c.hi, s.hi), Ops::select(cosine, c.lo, s.lo)};
        const Pair b{Ops::select(cosine, Ops::negate(s.hi), c.hi),
                     Ops::select(cosine, Ops::negate(s.lo), c.lo)};
        const Vec halfSquare = Ops::mul(set(-0.5), v);
        const Pair linear = twoProduct(b.hi, th);
        const Pair quadratic = twoProduct(a.hi, halfSquare);
        const Pair cubic = twoProduct(b.hi, Ops::negate(q));
        const Vec small = Ops::add(
            Ops::add(Ops::add(Ops::add(Ops::add(Ops::mul(b.lo, th), Ops::mul(a.lo, halfSquare)),
                                       Ops::mul(b.hi, tl)),
                              Ops::mul(a.hi, cosineTail)),
                     Ops::mul(b.hi, sineRest)),
            Ops::mul(b.lo, Ops::negate(q)));
        const Pair s1 = Exact::twoSum(a.hi, linear.hi);
        const Pair s2 = Exact::twoSum(s1.hi, quadratic.hi);
        const Pair s3 = Exact::twoSum(s2.hi, cubic.hi);
        const Vec lo = Ops::add(
            Ops::add(Ops::add(Ops::add(Ops::add(Ops::add(Ops::add(a.lo, linear.lo), quadratic.lo),
                                                cubic.lo),
                                       s1.lo),
                              s2.lo),
                     s3.lo),
            small);
        return fastTwoSum(s3.hi, lo);
    }

    // The argument glibc evaluates: r itself in the table range, r rounded to
    // 64 bits in the polynomial range. Lanes where that argument is not
    // proven, or r lies on the boundary, are cleared from ok.
    static Pair glibcArgument(Pair r, Vec k, Mask& ok)
    {
        const Mask table = Ops::less(set(kPolynomialLimit), r.hi);
        const Mask polynomial = Ops::less(r.hi, set(kPolynomialLimit));
        const Vec power = Ops::exponentPower(r.hi);
        const Vec grid = Exact::gridOf(power);
        const Vec band = Ops::mul(r.hi, set(kReducedBand));
        const Mask provable =
            Ops::maskOr(Ops::equal(k, set(0.0)), Ops::lessEqual(set(kSmallestReduced), r.hi));
        const Mask rounded =
            Ops::maskAnd(Ops::maskAnd(polynomial, provable), roundsAlike(r, band, grid, power));
        ok = Ops::maskAnd(ok, Ops::maskOr(table, rounded));
        return {r.hi, Ops::select(polynomial, Exact::toGrid(r.lo, grid), r.lo)};
    }

    // Lanes count .. count + kLanes - 1 of arrays of count. x = xh + xl split
    // exactly into doubles; quarterTurns 0 for the sine, 1 for the cosine.
    // Stores hi + lo, the result as it rounds to 64 bits, and whether it is
    // proven.
    static void evaluate(const double* xh, const double* xl, int quarterTurns, double* hi,
                         double* lo, std::uint8_t* proven)
    {
        const Vec rawHigh = Ops::load(xh);
        const Mask inRange = Ops::maskAnd(Ops::lessEqual(set(kSmallestArgument), Ops::abs(rawHigh)),
                                          Ops::lessEqual(Ops::abs(rawHigh), set(kLargestArgument)));
        // Declined lanes compute on 1.0, so no lane's arithmetic can fault.
        const Vec high = Ops::select(inRange, rawHigh, set(1.0));
        const Vec low = Ops::select(inRange, Ops::load(xl), set(0.0));
        Mask ok = inRange;
        const Reduced reduced = reduce(high, low, quarterTurns);
        const Vec signs = Ops::signs(reduced.r.hi);
        const Pair r{Ops::flipSigns(reduced.r.hi, signs), Ops::flipSigns(reduced.r.lo, signs)};
        const Pair argument = glibcArgument(r, reduced.k, ok);
        const Mask odd = Ops::hasBit(reduced.shifted, 1);
        const Mask negative = Ops::less(reduced.r.hi, set(0.0));
        const Pair y = sineOfReduced(argument, odd);
        // Quadrants 2 and 3 negate; so does a negative r where the sine is odd.
        const Mask flip =
            Ops::maskXor(Ops::hasBit(reduced.shifted, 2), Ops::maskAndNot(negative, odd));
        const Vec flipSigns = Ops::select(flip, set(-0.0), set(0.0));
        const Pair result{Ops::flipSigns(y.hi, flipSigns), Ops::flipSigns(y.lo, flipSigns)};
        const Vec power = Ops::exponentPower(result.hi);
        const Vec grid = Exact::gridOf(power);
        ok = Ops::maskAnd(ok, roundsAlike(result, Ops::mul(power, set(kBandScale)), grid, power));
        Ops::store(hi, result.hi);
        Ops::store(lo, Exact::toGrid(Ops::add(result.lo, Ops::mul(power, set(kBandScale))), grid));
        const unsigned bits = Ops::bits(ok);
        for (int lane = 0; lane < kLanes; ++lane)
            proven[lane] = static_cast<std::uint8_t>((bits >> lane) & 1u);
    }

    // count must be a multiple of kLanes.
    static void evaluateAll(const double* xh, const double* xl, std::size_t count, int quarterTurns,
                            double* hi, double* lo, std::uint8_t* proven)
    {
        for (std::size_t i = 0; i < count; i += kLanes)
            evaluate(xh + i, xl + i, quarterTurns, hi + i, lo + i, proven + i);
    }
};

} // namespace exactmath::trigkernel
