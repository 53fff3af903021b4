#include "vectorbutterflies.h"

#include <immintrin.h>

#pragma GCC push_options
#pragma GCC target("avx2,fma")

#include "exactkernel.h"

namespace fourier {
namespace {

struct Avx2
{
    using Vec = __m256d;
    using Mask = __m256d;
    static constexpr int kLanes = 4;
    static constexpr unsigned kAllLanes = 0xf;

    static Vec load(const double* p) { return _mm256_loadu_pd(p); }
    static void store(double* p, Vec x) { _mm256_storeu_pd(p, x); }
    static Vec set(double x) { return _mm256_set1_pd(x); }
    static Vec add(Vec a, Vec b) { return _mm256_add_pd(a, b); }
    static Vec sub(Vec a, Vec b) { return _mm256_sub_pd(a, b); }
    static Vec mul(Vec a, Vec b) { return _mm256_mul_pd(a, b); }
    static Vec fmsub(Vec a, Vec b, Vec c) { return _mm256_fmsub_pd(a, b, c); }
    static Vec fmadd(Vec a, Vec b, Vec c) { return _mm256_fmadd_pd(a, b, c); }
    static Vec abs(Vec x) { return _mm256_andnot_pd(_mm256_set1_pd(-0.0), x); }
    static Vec negate(Vec x) { return _mm256_xor_pd(_mm256_set1_pd(-0.0), x); }
    static Vec exponentPower(Vec x)
    {
        return _mm256_and_pd(x, _mm256_castsi256_pd(_mm256_set1_epi64x(0x7ff0000000000000)));
    }
    static Vec unpackLow(Vec a, Vec b) { return _mm256_unpacklo_pd(a, b); }
    static Vec unpackHigh(Vec a, Vec b) { return _mm256_unpackhi_pd(a, b); }
    static Mask less(Vec a, Vec b) { return _mm256_cmp_pd(a, b, _CMP_LT_OQ); }
    static Mask lessEqual(Vec a, Vec b) { return _mm256_cmp_pd(a, b, _CMP_LE_OQ); }
    static Mask equal(Vec a, Vec b) { return _mm256_cmp_pd(a, b, _CMP_EQ_OQ); }
    static Mask notEqual(Vec a, Vec b) { return _mm256_cmp_pd(a, b, _CMP_NEQ_OQ); }
    static Mask maskAnd(Mask a, Mask b) { return _mm256_and_pd(a, b); }
    static Mask maskOr(Mask a, Mask b) { return _mm256_or_pd(a, b); }
    static unsigned bits(Mask m) { return static_cast<unsigned>(_mm256_movemask_pd(m)); }
};

} // namespace

bool cpuHasAvx2Fma()
{
    return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
}

void butterflyRunAvx2(double* top, double* bottom, const Twiddle* factors, std::size_t count)
{
    exactkernel::Kernel<Avx2>::runAll(top, bottom, factors, count);
}

} // namespace fourier

#pragma GCC pop_options
