#include "fpfaults.h"

#include "floatingpointerror.h"

#include <cfenv>

namespace {

constexpr int kFaultFlags = FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW;

} // namespace

void clearFloatingPointFaults()
{
    std::feclearexcept(kFaultFlags);
}

void raiseFloatingPointFaults()
{
    const int raised = std::fetestexcept(kFaultFlags);
    if (raised == 0)
        return;
    std::feclearexcept(kFaultFlags);
    if (raised & FE_INVALID)
        throw FloatingPointError("floating-point invalid operation");
    if (raised & FE_DIVBYZERO)
        throw FloatingPointError("floating-point division by zero");
    throw FloatingPointError("floating-point overflow");
}
