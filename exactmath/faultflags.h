// The floating-point fault flags of the engine: invalid operation, division by
// zero and overflow, as raised by both the x87 unit (extended precision) and the
// SSE unit (double precision). Underflow and inexact results are no fault.
#pragma once

#include <cfenv>

namespace exactmath {

inline constexpr int kFaultFlags = FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW;

// Testing the flags is cheap and clearing them is not (it rewrites the whole
// x87 environment), so they are cleared only when one is set.
inline void clearFaultFlags()
{
    if (std::fetestexcept(kFaultFlags) != 0)
        std::feclearexcept(kFaultFlags);
}

// The name of a fault raised since the last clearFaultFlags(), or nullptr when
// there was none. An overflow or a division by zero yields an infinity that
// later operations can turn into an invalid one, so those two are named first.
inline const char* raisedFault()
{
    const int raised = std::fetestexcept(kFaultFlags);
    if (raised == 0)
        return nullptr;
    if (raised & FE_OVERFLOW)
        return "floating-point overflow";
    if (raised & FE_DIVBYZERO)
        return "floating-point division by zero";
    return "floating-point invalid operation";
}

// Keeps the compiler from moving the computation of value past a flag test.
template <typename T> inline void settle(T& value)
{
    asm volatile("" : "+m"(value));
}

} // namespace exactmath
