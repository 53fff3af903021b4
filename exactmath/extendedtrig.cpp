/*
 * Computes sines and cosines of long double values with a double-double kernel and leaves to sinl
 * or cosl what the kernel cannot prove. An argument is split into two doubles, run through an
 * evaluator the CPU supports, and joined again where its proven byte is set. Single values take
 * the scalar evaluator through certain(), while arrays go through evaluateBatch() in chunks held
 * on the stack. Sine and cosine share this path and differ in quarterTurns, 0 or 1, and in the
 * fallback.
 */
#include "exactmath/extendedtrig.h"

#include "exactmath/cpufeatures.h"
#include "exactmath/trigbatch.h"

#include <algorithm>
#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <stdexcept>

static_assert(LDBL_MANT_DIG == 64, "glibc's results are matched in the x87 80-bit format");

// The scalar evaluator is compiled for FMA, which its exact products need;
// <cmath> and <bit> come first so they keep their own targets. Nothing here
// runs unless cpuHasFma() said yes.
#pragma GCC push_options
#pragma GCC target("fma")

#include "exactmath/trigkernel.h"

namespace exactmath {
namespace {

// The kernel's operations on one double at a time.
struct Scalar
{
    using Vec = double;
    using Mask = bool;
    static constexpr int kLanes = 1;

    static std::uint64_t pattern(double x) { return std::bit_cast<std::uint64_t>(x); }
    static double fromPattern(std::uint64_t bits) { return std::bit_cast<double>(bits); }

    static Vec load(const double* p) { return *p; }
    static void store(double* p, Vec x) { *p = x; }
    static Vec set(double x) { return x; }
    static Vec add(Vec a, Vec b) { return a + b; }
    static Vec sub(Vec a, Vec b) { return a - b; }
    static Vec mul(Vec a, Vec b) { return a * b; }
    // Rounds once, so with c the rounded product a * b the result is that product's exact rounding
    // error; twoProduct depends on this.
    static Vec fmsub(Vec a, Vec b, Vec c) { return __builtin_fma(a, b, -c); }
    static Vec fmadd(Vec a, Vec b, Vec c) { return __builtin_fma(a, b, c); }
    static Vec abs(Vec x) { return std::fabs(x); }
    static Vec negate(Vec x) { return -x; }
    static Vec signs(Vec x) { return fromPattern(pattern(x) & 0x8000000000000000u); }
    static Vec flipSigns(Vec x, Vec signs) { return fromPattern(pattern(x) ^ pattern(signs)); }
    // Clearing the sign and fraction leaves the power of two at or below |x|: 6.5 gives 4.0.
    static Vec exponentPower(Vec x) { return fromPattern(pattern(x) & 0x7ff0000000000000u); }
    // The quiet comparisons: no fault flag for a NaN.
    static Mask less(Vec a, Vec b) { return std::isless(a, b); }
    static Mask lessEqual(Vec a, Vec b) { return std::islessequal(a, b); }
    // Both comparisons are false for a NaN, so equal is false and notEqual true there.
    static Mask equal(Vec a, Vec b) { return std::islessequal(a, b) && std::isgreaterequal(a, b); }
    static Mask notEqual(Vec a, Vec b) { return !equal(a, b); }
    static Mask maskAnd(Mask a, Mask b) { return a && b; }
    static Mask maskOr(Mask a, Mask b) { return a || b; }
    static Mask maskXor(Mask a, Mask b) { return a != b; }
    static Mask maskAndNot(Mask a, Mask b) { return a && !b; }
    static unsigned bits(Mask m) { return m ? 1u : 0u; }
    static Vec select(Mask m, Vec a, Vec b) { return m ? a : b; }
    static Mask hasBit(Vec x, std::int64_t bit)
    {
        return (pattern(x) & static_cast<std::uint64_t>(bit)) != 0;
    }
    static Vec gatherRow(const double* table, Vec index, int field)
    {
        // The kernel passes j + 1.5 * 2^52, whose low six bits are j itself. For j = 50 the row
        // starts at table[200], and field picks one of its four doubles.
        return table[4 * (pattern(index) & 63u) + static_cast<unsigned>(field)];
    }
};

void trigEvaluateScalar(const double* xh, const double* xl, std::size_t count, int quarterTurns,
                        double* hi, double* lo, std::uint8_t* proven)
{
    trigkernel::Kernel<Scalar>::evaluateAll(xh, xl, count, quarterTurns, hi, lo, proven);
}

} // namespace
} // namespace exactmath

#pragma GCC pop_options

namespace exactmath {
namespace {

// Arrays go through the kernel this many values at a time, on the stack.
constexpr std::size_t kChunk = 64;
// Every evaluator takes counts that are multiples of this.
constexpr std::size_t kPadding = 8;
// Without this a full chunk could be padded past the arrays: 60 values would become 64.
static_assert(kChunk % kPadding == 0);

// nullptr when every value must go to sinl/cosl.
TrigEvaluator evaluatorFor(TrigCode code)
{
    // Each test falls through to the next narrower unit, so fastest without AVX-512 still gets
    // AVX2. Even the scalar evaluator needs FMA.
    if (code == TrigCode::fastest && cpuHasAvx512())
        return trigEvaluateAvx512;
    if (code != TrigCode::scalar && cpuHasAvx2Fma())
        return trigEvaluateAvx2;
    return cpuHasFma() ? trigEvaluateScalar : nullptr;
}

// x = xh + xl exactly. Arguments the kernel need not see become 0, which it
// declines; the test is quiet, so no NaN or infinity raises a fault flag.
void split(long double x, double& xh, double& xl)
{
    if (std::islessequal(std::fabs(x), trigkernel::kLargestArgument)) {
        xh = static_cast<double>(x);
        // xh takes the leading 53 of the 64 significand bits, so for arguments in the kernel's
        // range the remainder is short enough for a double and nothing is lost.
        xl = static_cast<double>(x - xh);
    } else {
        xh = 0.0;
        xl = 0.0;
    }
}

struct Chunk
{
    double xh[kChunk];
    double xl[kChunk];
    double hi[kChunk];
    double lo[kChunk];
    std::uint8_t proven[kChunk];
};

using Fallback = long double (*)(long double);

// Up to kChunk values; answers how many went to the fallback.
std::size_t evaluateChunk(const long double* x, long double* results, std::size_t count,
                          int quarterTurns, TrigEvaluator evaluator, Fallback fallback)
{
    Chunk chunk{};
    // Rounds up to a multiple of 8: 13 values give 20 / 8 * 8 = 16. The extra lanes hold 0 and are
    // neither copied out nor counted as declined.
    const std::size_t padded = (count + kPadding - 1) / kPadding * kPadding;
    for (std::size_t i = 0; i < padded; ++i) {
        if (i < count)
            split(x[i], chunk.xh[i], chunk.xl[i]);
        else
            chunk.xh[i] = chunk.xl[i] = 0.0;
    }
    evaluator(chunk.xh, chunk.xl, padded, quarterTurns, chunk.hi, chunk.lo, chunk.proven);
    std::size_t declined = 0;
    for (std::size_t i = 0; i < count; ++i) {
        if (chunk.proven[i]) {
            // The kernel has already rounded lo to the 64-bit grid, so this sum is exact and adds
            // no second rounding.
            results[i] = static_cast<long double>(chunk.hi[i]) + chunk.lo[i];
        } else {
            // Takes the original x[i], not the 0 that split() may have put in its place. When
            // results is the arguments' own array, x[i] is still intact because only earlier
            // elements have been overwritten.
            results[i] = fallback(x[i]);
            ++declined;
        }
    }
    return declined;
}

std::size_t evaluateBatch(std::span<const long double> arguments, std::span<long double> results,
                          int quarterTurns, TrigCode code)
{
    // Checked before anything is written, so a mismatch leaves results untouched.
    if (arguments.size() != results.size())
        throw std::invalid_argument("sine/cosine batch: arguments and results differ in size");
    const Fallback fallback = quarterTurns == 0 ? Fallback(sinl) : Fallback(cosl);
    const TrigEvaluator evaluator = evaluatorFor(code);
    if (evaluator == nullptr) {
        std::transform(arguments.begin(), arguments.end(), results.begin(), fallback);
        return arguments.size();
    }
    std::size_t declined = 0;
    // 150 values run as chunks of 64, 64 and 22, the last padded to 24.
    for (std::size_t start = 0; start < arguments.size(); start += kChunk) {
        const std::size_t count = std::min(kChunk, arguments.size() - start);
        declined += evaluateChunk(arguments.data() + start, results.data() + start, count,
                                  quarterTurns, evaluator, fallback);
    }
    return declined;
}

std::optional<long double> certain(long double x, int quarterTurns)
{
    // Must come before the evaluator call, whose FMA instructions would fault on a CPU without
    // them.
    if (!cpuHasFma())
        return std::nullopt;
    double xh, xl, hi, lo;
    std::uint8_t proven;
    split(x, xh, xl);
    // A count of 1 is allowed here, though batches are padded to 8, because the scalar kernel has
    // one lane.
    trigEvaluateScalar(&xh, &xl, 1, quarterTurns, &hi, &lo, &proven);
    if (!proven)
        return std::nullopt;
    return static_cast<long double>(hi) + lo;
}

} // namespace

std::optional<long double> certainSine(long double x)
{
    return certain(x, 0);
}

std::optional<long double> certainCosine(long double x)
{
    return certain(x, 1);
}

long double extendedSine(long double x)
{
    const std::optional<long double> value = certain(x, 0);
    return value ? *value : sinl(x);
}

long double extendedCosine(long double x)
{
    const std::optional<long double> value = certain(x, 1);
    return value ? *value : cosl(x);
}

std::size_t extendedSines(std::span<const long double> arguments, std::span<long double> results,
                          TrigCode code)
{
    return evaluateBatch(arguments, results, 0, code);
}

std::size_t extendedCosines(std::span<const long double> arguments, std::span<long double> results,
                            TrigCode code)
{
    // One quarter turn makes the kernel evaluate sin(x + pi/2), which is cos(x).
    return evaluateBatch(arguments, results, 1, code);
}

} // namespace exactmath
