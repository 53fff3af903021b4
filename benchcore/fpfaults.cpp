#include "benchcore/fpfaults.h"

#include "benchcore/floatingpointerror.h"
#include "exactmath/faultflags.h"

#include <cfenv>

// The same flags and fault names as the engine's own checks, so a fault reads
// alike wherever it is caught.
void clearFloatingPointFaults()
{
    exactmath::clearFaultFlags();
}

void raiseFloatingPointFaults()
{
    const char* fault = exactmath::raisedFault();
    if (fault == nullptr)
        return;
    std::feclearexcept(exactmath::kFaultFlags);
    throw FloatingPointError(fault);
}
