#include "vectorbutterflies.h"

#include <immintrin.h>

// Everything below, the kernel's templates included, is compiled for AVX2 and
// FMA; <immintrin.h> comes first so its own definitions keep their targets.
// Nothing here runs unless cpuHasAvx2Fma() said yes.
#pragma GCC push_options
#pragma GCC target("avx2,fma")

#include "avx2ops.h"
#include "exactkernel.h"

namespace fourier {
using simd::Avx2;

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
