#include "exactmath/trigbatch.h"

#include <immintrin.h>

// Everything below, the kernel's templates included, is compiled for
// AVX-512 F and DQ; <immintrin.h> comes first so its own definitions keep
// their targets. Nothing here runs unless cpuHasAvx512() said yes.
#pragma GCC push_options
#pragma GCC target("avx512f,avx512dq")

#include "exactmath/avx512ops.h"
#include "exactmath/trigkernel.h"

namespace exactmath {

void trigEvaluateAvx512(const double* xh, const double* xl, std::size_t count, int quarterTurns,
                        double* hi, double* lo, std::uint8_t* proven)
{
    trigkernel::Kernel<simd::Avx512>::evaluateAll(xh, xl, count, quarterTurns, hi, lo, proven);
}

} // namespace exactmath

#pragma GCC pop_options
