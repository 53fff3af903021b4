#include "exactmath/trigbatch.h"

#include <immintrin.h>

// Everything below, the kernel's templates included, is compiled for AVX2 and
// FMA; <immintrin.h> comes first so its own definitions keep their targets.
// Nothing here runs unless cpuHasAvx2Fma() said yes.
#pragma GCC push_options
#pragma GCC target("avx2,fma")

#include "exactmath/avx2ops.h"
#include "exactmath/trigkernel.h"

namespace exactmath {

void trigEvaluateAvx2(const double* xh, const double* xl, std::size_t count, int quarterTurns,
                      double* hi, double* lo, std::uint8_t* proven)
{
    trigkernel::Kernel<simd::Avx2>::evaluateAll(xh, xl, count, quarterTurns, hi, lo, proven);
}

} // namespace exactmath

#pragma GCC pop_options
