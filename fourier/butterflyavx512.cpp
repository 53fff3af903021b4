#include "fourier/vectorbutterflies.h"

#include <immintrin.h>

#include <cstdint>

// Everything below, the kernel's templates included, is compiled for
// AVX-512 F and DQ; <immintrin.h> comes first so its own definitions keep
// their targets. Nothing here runs unless cpuHasAvx512() said yes.
#pragma GCC push_options
#pragma GCC target("avx512f,avx512dq")

#include "exactmath/avx512ops.h"
#include "fourier/exactkernel.h"

namespace fourier {
namespace {

using exactmath::simd::Avx512;

using Kernel = exactkernel::Kernel<Avx512>;

// Lane b of a group of 16 points holds butterfly b, whose top point is
// topPoint(b) and whose factor is number b % half; the bottom point is half
// further. Lanes 4 to 7 repeat lanes 0 to 3 eight points on.
int topPoint(int b, int half)
{
    return 2 * half * (b / half) + b % half;
}

__m512i indices(const std::int64_t (&values)[8])
{
    return _mm512_loadu_si512(values);
}

// The four parts of the group's butterflies, each lane from the matching
// points; then the inverse shuffle back into memory order.
class GroupShuffle
{
public:
    explicit GroupShuffle(int half)
    {
        std::int64_t top[8];
        std::int64_t bottom[8];
        std::int64_t back[16];
        for (int b = 0; b < 4; ++b) {
            const int t = topPoint(b, half);
            top[b] = 2 * t;
            top[4 + b] = 2 * t + 1;
            bottom[b] = 2 * (t + half);
            bottom[4 + b] = 2 * (t + half) + 1;
            back[2 * t] = b;
            back[2 * t + 1] = 4 + b;
            back[2 * (t + half)] = 8 + b;
            back[2 * (t + half) + 1] = 12 + b;
        }
        m_top = indices(top);
        m_bottom = indices(bottom);
        m_backLow = _mm512_loadu_si512(back);
        m_backHigh = _mm512_loadu_si512(back + 8);
    }

    // Re in lanes 0-7 of the first vector, im in the second.
    void gather(const double* group, bool bottom, __m512d& re, __m512d& im) const
    {
        const __m512i pick = bottom ? m_bottom : m_top;
        const __m512d low =
            _mm512_permutex2var_pd(_mm512_loadu_pd(group), pick, _mm512_loadu_pd(group + 8));
        const __m512d high =
            _mm512_permutex2var_pd(_mm512_loadu_pd(group + 16), pick, _mm512_loadu_pd(group + 24));
        re = _mm512_maskz_shuffle_f64x2(0xff, low, high, 0x44);
        im = _mm512_maskz_shuffle_f64x2(0xff, low, high, 0xee);
    }

    void scatter(double* group, const Kernel::Outcome& out) const
    {
        const __m512d tops = _mm512_maskz_shuffle_f64x2(0xff, out.topRe, out.topIm, 0x44);
        const __m512d bottoms = _mm512_maskz_shuffle_f64x2(0xff, out.bottomRe, out.bottomIm, 0x44);
        const __m512d tops2 = _mm512_maskz_shuffle_f64x2(0xff, out.topRe, out.topIm, 0xee);
        const __m512d bottoms2 = _mm512_maskz_shuffle_f64x2(0xff, out.bottomRe, out.bottomIm, 0xee);
        _mm512_storeu_pd(group, _mm512_permutex2var_pd(tops, m_backLow, bottoms));
        _mm512_storeu_pd(group + 8, _mm512_permutex2var_pd(tops, m_backHigh, bottoms));
        _mm512_storeu_pd(group + 16, _mm512_permutex2var_pd(tops2, m_backLow, bottoms2));
        _mm512_storeu_pd(group + 24, _mm512_permutex2var_pd(tops2, m_backHigh, bottoms2));
    }

private:
    __m512i m_top;
    __m512i m_bottom;
    __m512i m_backLow;
    __m512i m_backHigh;
};

void groupByLanes(double* group, int half, const Twiddle* factors, const Kernel::Outcome& out)
{
    double parts[4][8];
    _mm512_storeu_pd(parts[0], out.topRe);
    _mm512_storeu_pd(parts[1], out.topIm);
    _mm512_storeu_pd(parts[2], out.bottomRe);
    _mm512_storeu_pd(parts[3], out.bottomIm);
    for (int b = 0; b < 8; ++b) {
        const int t = topPoint(b, half);
        const double newTop[2] = {parts[0][b], parts[1][b]};
        const double newBottom[2] = {parts[2][b], parts[3][b]};
        Kernel::keepOrRedo(out.proven & (1u << b), group + 2 * t, group + 2 * (t + half), newTop,
                           newBottom, factors[b % half]);
    }
}

} // namespace

void butterflyRunAvx512(double* top, double* bottom, const Twiddle* factors, std::size_t count)
{
    Kernel::runAll(top, bottom, factors, count);
}

void butterflyPassSmallAvx512(double* points, std::size_t count, std::size_t half,
                              const Twiddle* factors)
{
    const int h = static_cast<int>(half);
    const GroupShuffle shuffle(h);
    double u[8];
    double v[8];
    for (int b = 0; b < 8; ++b) {
        u[b] = factors[b % h].u;
        v[b] = factors[b % h].v;
    }
    const __m512d uLanes = _mm512_loadu_pd(u);
    const __m512d vLanes = _mm512_loadu_pd(v);
    for (std::size_t first = 0; first < count; first += 16) {
        double* group = points + 2 * first;
        __m512d topRe, topIm, bottomRe, bottomIm;
        shuffle.gather(group, false, topRe, topIm);
        shuffle.gather(group, true, bottomRe, bottomIm);
        const Kernel::Outcome out =
            Kernel::compute(topRe, topIm, bottomRe, bottomIm, uLanes, vLanes);
        if (out.proven == Avx512::kAllLanes)
            shuffle.scatter(group, out);
        else
            groupByLanes(group, h, factors, out);
    }
}

} // namespace fourier

#pragma GCC pop_options
