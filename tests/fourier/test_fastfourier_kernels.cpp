// The vector butterfly kernels against the x87 butterfly whose bits they must
// reproduce: large batches of butterflies drawn to hit every case the kernels
// treat specially (sums near and at halfway points of the 64-bit rounding,
// powers of two, zeros of either sign, subnormals, values near and beyond the
// kernels' range, infinities and NaNs), and whole transforms with each kernel.
#include "exactmath/cpufeatures.h"
#include "fourier/butterfly.h"
#include "fourier/radix2fft.h"
#include "fourier/vectorbutterflies.h"

#include "tests/fourier/test_fastfourier_util.h"

#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace {

using fourier::ButterflyRun;
using fourier::Twiddle;

constexpr int kFaults = FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW;

class ValueSource
{
public:
    explicit ValueSource(unsigned seed) : m_random(seed) {}

    // Which values a batch draws from. Values beyond the kernels' range, and
    // above all infinities and NaNs, send the whole vector to the x87
    // butterfly, so some batches keep to the range or stop short of specials.
    enum class Mix { inRange, large, wild };

    double any(Mix mix)
    {
        const int kinds[] = {5, 6, 10};
        const int kind = pick(kinds[static_cast<int>(mix)]);
        switch (kind) {
        case 0:
            return uniform(-1.0, 1.0);
        case 1:
            return std::ldexp(uniform(-1.0, 1.0), pick(2098) - 1074);
        case 2:
            return std::ldexp(pick(2) ? 1.0 : -1.0, pick(40) - 20);
        case 3:
            return pick(2) ? 0.0 : -0.0;
        case 4:
            return static_cast<double>(pick(64)) - 32.0;
        case 5:
            return std::ldexp(uniform(-1.0, 1.0), 1000 + pick(25));
        case 6:
            return special();
        case 7:
            return std::ldexp(uniform(-1.0, 1.0), -1074 + pick(60));
        default:
            return uniform(-1e3, 1e3);
        }
    }

    // A value that, added to a, lands near or on a rounding boundary of the
    // sum: half an ulp of a, or a quarter (the boundary below a power of two),
    // nudged by a few steps of the 64-bit grid and sometimes by less.
    double nearHalfway(double a, Mix mix)
    {
        if (a == 0.0 || !std::isfinite(a))
            return any(mix);
        int exponent = 0;
        std::frexp(a, &exponent);
        const double base = pick(3) == 0 ? 0.25 : 0.5;
        const double nudge = std::ldexp(static_cast<double>(pick(9)) - 4.0, -12) +
                             (pick(3) == 0 ? std::ldexp(uniform(-1.0, 1.0), -30) : 0.0);
        const double sign = pick(2) ? 1.0 : -1.0;
        return sign * std::ldexp(base + nudge, exponent - 53);
    }

    Twiddle twiddle(Mix mix)
    {
        switch (pick(6)) {
        case 0:
            return {1.0, 0.0};
        case 1:
            return {0x1p-54, 1.0};
        case 2:
            return {any(mix), any(mix)};
        default: {
            const double angle = uniform(-4.0, 4.0);
            return {std::cos(angle), std::sin(angle)};
        }
        }
    }

    int pick(int count) { return std::uniform_int_distribution<int>(0, count - 1)(m_random); }

private:
    double uniform(double low, double high)
    {
        return std::uniform_real_distribution<double>(low, high)(m_random);
    }

    double special()
    {
        const double values[] = {std::numeric_limits<double>::infinity(),
                                 -std::numeric_limits<double>::infinity(),
                                 std::numeric_limits<double>::quiet_NaN(),
                                 std::numeric_limits<double>::max(),
                                 0x1p1000,
                                 -0x1p1000,
                                 std::numeric_limits<double>::denorm_min(),
                                 std::numeric_limits<double>::min()};
        return values[pick(8)];
    }

    std::mt19937_64 m_random;
};

struct Batch
{
    std::vector<double> top;
    std::vector<double> bottom;
    std::vector<Twiddle> factors;
};

// count butterflies; with a twiddle of 1 + 0i the bottom value is the term
// added to the top, so those butterflies probe the sums near halfway points.
Batch makeBatch(ValueSource& source, std::size_t count)
{
    Batch batch{std::vector<double>(2 * count), std::vector<double>(2 * count),
                std::vector<Twiddle>(count)};
    const auto mix = static_cast<ValueSource::Mix>(source.pick(3));
    for (std::size_t k = 0; k < count; ++k) {
        batch.factors[k] = source.twiddle(mix);
        for (int part = 0; part < 2; ++part) {
            const double top = source.any(mix);
            batch.top[2 * k + part] = top;
            batch.bottom[2 * k + part] =
                source.pick(2) ? source.nearHalfway(top, mix) : source.any(mix);
        }
    }
    return batch;
}

int faultsOf(ButterflyRun run, Batch& batch)
{
    std::feclearexcept(kFaults);
    run(batch.top.data(), batch.bottom.data(), batch.factors.data(), batch.factors.size());
    return std::fetestexcept(kFaults);
}

void expectSameAsX87(ButterflyRun kernel, unsigned seed)
{
    ValueSource source(seed);
    for (int round = 0; round < 2000; ++round) {
        Batch vector = makeBatch(source, 64);
        Batch x87 = vector;
        const int vectorFaults = faultsOf(kernel, vector);
        const int x87Faults = faultsOf(fourier::butterflyRunX87, x87);
        ASSERT_EQ(std::memcmp(vector.top.data(), x87.top.data(), vector.top.size() * 8), 0)
            << "round " << round;
        ASSERT_EQ(std::memcmp(vector.bottom.data(), x87.bottom.data(), vector.bottom.size() * 8), 0)
            << "round " << round;
        ASSERT_EQ(vectorFaults, x87Faults) << "round " << round;
    }
}

TEST(VectorButterflies, Avx2KernelStoresTheX87BitsAndRaisesTheSameFaults)
{
    if (!exactmath::cpuHasAvx2Fma())
        GTEST_SKIP() << "no AVX2 and FMA";
    expectSameAsX87(fourier::butterflyRunAvx2, 1);
}

TEST(VectorButterflies, Avx512KernelStoresTheX87BitsAndRaisesTheSameFaults)
{
    if (!exactmath::cpuHasAvx512())
        GTEST_SKIP() << "no AVX-512";
    expectSameAsX87(fourier::butterflyRunAvx512, 2);
}

// A pass of a small half over points laid out as in the transform: point t
// with point t + half, factor t % half, within blocks of 2 half points.
void smallPassX87(std::vector<double>& points, std::size_t half, const Twiddle* factors)
{
    for (std::size_t start = 0; start < points.size() / 2; start += 2 * half)
        for (std::size_t k = 0; k < half; ++k)
            fourier::butterflyX87(&points[2 * (start + k)], &points[2 * (start + k + half)],
                                  factors[k]);
}

TEST(VectorButterflies, SmallHalfPassesStoreTheX87BitsAndRaiseTheSameFaults)
{
    if (!exactmath::cpuHasAvx512())
        GTEST_SKIP() << "no AVX-512";
    ValueSource source(4);
    for (int round = 0; round < 3000; ++round) {
        const std::size_t half = std::size_t{1} << source.pick(3);
        // The batch's butterflies laid out as the pass pairs its points.
        Batch batch = makeBatch(source, 32);
        std::vector<double> points(128);
        for (std::size_t b = 0; b < 32; ++b) {
            const std::size_t top = 2 * half * (b / half) + b % half;
            for (int part = 0; part < 2; ++part) {
                points[2 * top + part] = batch.top[2 * b + part];
                points[2 * (top + half) + part] = batch.bottom[2 * b + part];
            }
        }
        std::vector<double> expected = points;
        std::feclearexcept(kFaults);
        fourier::butterflyPassSmallAvx512(points.data(), 64, half, batch.factors.data());
        const int vectorFaults = std::fetestexcept(kFaults);
        std::feclearexcept(kFaults);
        smallPassX87(expected, half, batch.factors.data());
        const int x87Faults = std::fetestexcept(kFaults);
        ASSERT_EQ(std::memcmp(points.data(), expected.data(), points.size() * 8), 0)
            << "round " << round << ", half " << half;
        ASSERT_EQ(vectorFaults, x87Faults) << "round " << round;
    }
}

// 1 + (2^-53 + 2^-105): once through the 64-bit significand it is halfway
// and goes to the even 1; the correctly rounded sum would be 1 + 2^-52.
void expectDoubleRoundingReproduced(ButterflyRun kernel)
{
    std::vector<double> top(16, 1.0);
    std::vector<double> bottom(16, 0x1p-53 + 0x1p-105);
    const std::vector<Twiddle> factors(8, Twiddle{1.0, 0.0});
    kernel(top.data(), bottom.data(), factors.data(), 8);
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(top[i], 1.0);
        EXPECT_EQ(bottom[i], 1.0 - 0x1p-53);
    }
}

TEST(VectorButterflies, Avx2KernelReproducesDoubleRoundingOfASum)
{
    if (!exactmath::cpuHasAvx2Fma())
        GTEST_SKIP() << "no AVX2 and FMA";
    expectDoubleRoundingReproduced(fourier::butterflyRunAvx2);
}

TEST(VectorButterflies, Avx512KernelReproducesDoubleRoundingOfASum)
{
    if (!exactmath::cpuHasAvx512())
        GTEST_SKIP() << "no AVX-512";
    expectDoubleRoundingReproduced(fourier::butterflyRunAvx512);
}

std::vector<double> transformed(std::vector<double> data, int direction,
                                fourier::ButterflyCode code)
{
    fourier::radix2Transform(data, direction, code);
    return data;
}

// Without AVX2 every code runs the x87 butterfly, and the comparison would
// hold trivially.
TEST(VectorButterflies, WholeTransformsAgreeBitForBitAcrossKernels)
{
    if (!exactmath::cpuHasAvx2Fma())
        GTEST_SKIP() << "no AVX2 and FMA: only the x87 path runs";
    using fourier::ButterflyCode;
    ValueSource source(3);
    for (int n : {8, 16, 64, 2048, 4096, 16384}) {
        for (int variant = 0; variant < 6; ++variant) {
            std::vector<double> data = fftest::randomValues(2 * n, n + variant);
            for (std::size_t i = 0; i < data.size(); ++i) {
                double& value = data[i];
                if (variant == 1)
                    value = std::round(value * 8); // small integers: many exact sums
                else if (variant == 2)
                    value = std::ldexp(value, -1040); // subnormal results
                else if (variant == 3 && source.pick(50) == 0)
                    value = source.any(ValueSource::Mix::wild);
                else if (variant == 4 && i % 2 == 1)
                    value = 0.0; // real input, as the analysis cycle writes it
                else if (variant == 5)
                    value = source.pick(4) == 0 ? value : (source.pick(2) ? 0.0 : -0.0);
            }
            const std::vector<double> x87 = transformed(data, +1, ButterflyCode::x87Only);
            for (ButterflyCode code : {ButterflyCode::fastest, ButterflyCode::upToAvx2}) {
                const std::vector<double> vector = transformed(data, +1, code);
                EXPECT_EQ(std::memcmp(vector.data(), x87.data(), x87.size() * 8), 0)
                    << "N = " << n << ", variant " << variant;
            }
        }
    }
}

} // namespace
