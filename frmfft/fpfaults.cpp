#include "fpfaults.h"

#include "faultflags.h"
#include "floatingpointerror.h"

#include <cfenv>

// The same flags and fault names as the engine's own checks, so a fault reads
// alike wherever it is caught.
void clearFloatingPointFaults()
{
    fourier::clearFaultFlags();
}

void raiseFloatingPointFaults()
{
    const char* fault = fourier::raisedFault();
    if (fault == nullptr)
        return;
    std::feclearexcept(fourier::kFaultFlags);
    throw FloatingPointError(fault);
}
