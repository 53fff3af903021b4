// Floating-point faults of the numeric code. The flags for invalid operation,
// division by zero and overflow are cleared before a computation and tested
// after it; a raised flag becomes an exception naming the fault. Underflow and
// inexact results are no fault.
#pragma once

void clearFloatingPointFaults();
// Throws FloatingPointError when a fault flag is set, naming it; an overflow
// is named before the invalid operation its infinity may have caused.
void raiseFloatingPointFaults();

// Runs a computation between clearing and testing the fault flags.
template <class Computation> void runChecked(Computation computation)
{
    clearFloatingPointFaults();
    computation();
    raiseFloatingPointFaults();
}
