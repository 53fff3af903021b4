#include "exactmath/cpufeatures.h"

namespace exactmath {

namespace {

// __builtin_cpu_init must run before the first query when a query can come
// from a static initialiser; the answers never change while the program runs.
struct CpuFeatures
{
    bool fma;
    bool avx2Fma;
    bool avx512;
};

const CpuFeatures& features()
{
    static const CpuFeatures detected = [] {
        __builtin_cpu_init();
        const bool fma = __builtin_cpu_supports("fma");
        return CpuFeatures{fma, fma && __builtin_cpu_supports("avx2"),
                           __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512dq")};
    }();
    return detected;
}

} // namespace

bool cpuHasFma()
{
    return features().fma;
}

bool cpuHasAvx2Fma()
{
    return features().avx2Fma;
}

bool cpuHasAvx512()
{
    return features().avx512;
}

} // namespace exactmath
