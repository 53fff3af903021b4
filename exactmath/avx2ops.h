// The vector operations of the exact kernels on AVX2 with FMA: four doubles
// per vector, masks as vectors of all-ones or all-zero lanes.
//
// Include only between `#pragma GCC push_options` / `#pragma GCC target("avx2,fma")`
// and the matching pop, after <immintrin.h>: the inline functions below are
// then compiled for those instructions, and the caller checks cpuHasAvx2Fma()
// before running any of them.
#pragma once

#include <cstdint>

namespace exactmath::simd {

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
    // The sign bits of x, every other bit clear.
    static Vec signs(Vec x) { return _mm256_and_pd(_mm256_set1_pd(-0.0), x); }
    // x with its sign flipped where signs (a result of signs()) has the bit.
    static Vec flipSigns(Vec x, Vec signs) { return _mm256_xor_pd(x, signs); }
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
    static Mask maskXor(Mask a, Mask b) { return _mm256_xor_pd(a, b); }
    // a and not b.
    static Mask maskAndNot(Mask a, Mask b) { return _mm256_andnot_pd(b, a); }
    static unsigned bits(Mask m) { return static_cast<unsigned>(_mm256_movemask_pd(m)); }
    // a where the mask is set, b elsewhere.
    static Vec select(Mask m, Vec a, Vec b) { return _mm256_blendv_pd(b, a, m); }
    // Lanes whose bit pattern has the given bit set.
    static Mask hasBit(Vec x, std::int64_t bit)
    {
        const __m256i wanted = _mm256_set1_epi64x(bit);
        return _mm256_castsi256_pd(
            _mm256_cmpeq_epi64(_mm256_and_si256(_mm256_castpd_si256(x), wanted), wanted));
    }
    // table[4 j + field] in each lane, j the lowest six bits of index's pattern.
    static Vec gatherRow(const double* table, Vec index, int field)
    {
        const __m256i rows = _mm256_and_si256(_mm256_castpd_si256(index), _mm256_set1_epi64x(63));
        return _mm256_i64gather_pd(table + field, _mm256_slli_epi64(rows, 2), 8);
    }
};

} // namespace exactmath::simd
