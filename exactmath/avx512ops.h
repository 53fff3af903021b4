// The vector operations of the exact kernels on AVX-512 (F and DQ): eight
// doubles per vector, masks as 8-bit lane masks.
//
// Include only between `#pragma GCC push_options` /
// `#pragma GCC target("avx512f,avx512dq")` and the matching pop, after
// <immintrin.h>: the inline functions below are then compiled for those
// instructions, and the caller checks cpuHasAvx512() before running any of them.
#pragma once

#include <cstdint>

namespace exactmath::simd {

struct Avx512
{
    using Vec = __m512d;
    using Mask = __mmask8;
    static constexpr int kLanes = 8;
    static constexpr unsigned kAllLanes = 0xff;

    static Vec load(const double* p) { return _mm512_loadu_pd(p); }
    static void store(double* p, Vec x) { _mm512_storeu_pd(p, x); }
    static Vec set(double x) { return _mm512_set1_pd(x); }
    static Vec add(Vec a, Vec b) { return _mm512_add_pd(a, b); }
    static Vec sub(Vec a, Vec b) { return _mm512_sub_pd(a, b); }
    static Vec mul(Vec a, Vec b) { return _mm512_mul_pd(a, b); }
    static Vec fmsub(Vec a, Vec b, Vec c) { return _mm512_fmsub_pd(a, b, c); }
    static Vec fmadd(Vec a, Vec b, Vec c) { return _mm512_fmadd_pd(a, b, c); }
    static Vec abs(Vec x) { return _mm512_andnot_pd(_mm512_set1_pd(-0.0), x); }
    static Vec negate(Vec x) { return _mm512_xor_pd(_mm512_set1_pd(-0.0), x); }
    static Vec signs(Vec x) { return _mm512_and_pd(_mm512_set1_pd(-0.0), x); }
    static Vec flipSigns(Vec x, Vec signs) { return _mm512_xor_pd(x, signs); }
    static Vec exponentPower(Vec x)
    {
        return _mm512_and_pd(x, _mm512_castsi512_pd(_mm512_set1_epi64(0x7ff0000000000000)));
    }
    // The zero-masked forms avoid an undefined-value operand that GCC 12
    // warns about; with every lane selected they are the plain unpacks.
    static Vec unpackLow(Vec a, Vec b) { return _mm512_maskz_unpacklo_pd(0xff, a, b); }
    static Vec unpackHigh(Vec a, Vec b) { return _mm512_maskz_unpackhi_pd(0xff, a, b); }
    static Mask less(Vec a, Vec b) { return _mm512_cmp_pd_mask(a, b, _CMP_LT_OQ); }
    static Mask lessEqual(Vec a, Vec b) { return _mm512_cmp_pd_mask(a, b, _CMP_LE_OQ); }
    static Mask equal(Vec a, Vec b) { return _mm512_cmp_pd_mask(a, b, _CMP_EQ_OQ); }
    static Mask notEqual(Vec a, Vec b) { return _mm512_cmp_pd_mask(a, b, _CMP_NEQ_OQ); }
    static Mask maskAnd(Mask a, Mask b) { return a & b; }
    static Mask maskOr(Mask a, Mask b) { return a | b; }
    static Mask maskXor(Mask a, Mask b) { return a ^ b; }
    static Mask maskAndNot(Mask a, Mask b) { return static_cast<Mask>(a & ~b); }
    static unsigned bits(Mask m) { return m; }
    static Vec select(Mask m, Vec a, Vec b) { return _mm512_mask_blend_pd(m, b, a); }
    static Mask hasBit(Vec x, std::int64_t bit)
    {
        return _mm512_test_epi64_mask(_mm512_castpd_si512(x), _mm512_set1_epi64(bit));
    }
    // Masked forms again, for the same reason as the unpacks.
    static Vec gatherRow(const double* table, Vec index, int field)
    {
        const __m512i rows = _mm512_and_si512(_mm512_castpd_si512(index), _mm512_set1_epi64(63));
        return _mm512_mask_i64gather_pd(_mm512_setzero_pd(), 0xff,
                                        _mm512_maskz_slli_epi64(0xff, rows, 2), table + field, 8);
    }
};

} // namespace exactmath::simd
