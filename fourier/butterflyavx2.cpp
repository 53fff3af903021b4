#include "fourier/vectorbutterflies.h"

#include <immintrin.h>

// Everything below, the kernel's templates included, is compiled for AVX2 and
// FMA; <immintrin.h> comes first so its own definitions keep their targets.
// Nothing here runs unless cpuHasAvx2Fma() said yes.
#pragma GCC push_options
#pragma GCC target("avx2,fma")

#include "exactmath/avx2ops.h"
#include "fourier/exactkernel.h"

namespace fourier {
using exactmath::simd::Avx2;

void butterflyRunAvx2(double* top, double* bottom, const Twiddle* factors, std::size_t count)
{
    exactkernel::Kernel<Avx2>::runAll(top, bottom, factors, count);
}

} // namespace fourier

#pragma GCC pop_options
