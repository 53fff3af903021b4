// What the processor offers the vector code. Every vector path asks here
// before it runs, so a machine without an instruction set takes the scalar
// path everywhere at once. The answers are read once and cached.
#pragma once

namespace exactmath {

bool cpuHasFma();
// AVX2 together with FMA: the 4-lane kernels use both.
bool cpuHasAvx2Fma();
// AVX-512 F and DQ: the 8-lane kernels use both.
bool cpuHasAvx512();

} // namespace exactmath
