// Runs of butterflies on the vector units, storing exactly the doubles of
// butterflyRunX87 (see exactkernel.h for how). Each needs its instruction set
// at run time; the caller checks with the matching cpuHas function of
// exactmath/cpufeatures.h.
#pragma once

#include "fourier/butterfly.h"

#include <cstddef>

namespace fourier {

// count must be a multiple of 4.
void butterflyRunAvx2(double* top, double* bottom, const Twiddle* factors, std::size_t count);

// count must be a multiple of 8.
void butterflyRunAvx512(double* top, double* bottom, const Twiddle* factors, std::size_t count);
// A whole pass of half 1, 2 or 4 over count points (a multiple of 16) from
// points on: butterflies of point t with point t + half, factor t % half.
void butterflyPassSmallAvx512(double* points, std::size_t count, std::size_t half,
                              const Twiddle* factors);

} // namespace fourier
