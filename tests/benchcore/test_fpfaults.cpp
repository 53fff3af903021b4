/*
 * Runs small computations through runChecked and checks which floating-point fault, if any, comes
 * back as a FloatingPointError. A table of named cases feeds one parameterised test, which expects
 * either an exact message or no exception. The operands are volatile globals and each result goes
 * to g_sink. A separate test raises a fault before the checked call.
 */
#include "benchcore/floatingpointerror.h"
#include "benchcore/fpfaults.h"

#include "tests/support/namedcase.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <ostream>
#include <string>

namespace {

using testsupport::PrintTo;

// Kept out of the optimiser's reach, so each operation happens at run time.
volatile long double g_zero = 0.0L;
volatile long double g_one = 1.0L;
volatile double g_huge = DBL_MAX;
volatile double g_tiny = DBL_MIN;
volatile double g_sink = 0.0;

struct FaultCase
{
    const char* name;
    // A plain function pointer, so a case's lambda can capture nothing and must take its operands
    // from the globals.
    void (*computation)();
    const char* message; // nullptr: no fault
};

class FaultTest : public ::testing::TestWithParam<FaultCase>
{
};

TEST_P(FaultTest, ComputationRaisesExactlyTheFaultItCaused)
{
    const FaultCase& c = GetParam();
    if (c.message == nullptr) {
        EXPECT_NO_THROW(runChecked(c.computation));
        return;
    }
    try {
        runChecked(c.computation);
        ADD_FAILURE() << "no exception";
    } catch (const FloatingPointError& e) {
        // Made a std::string so that the texts are compared, not two pointers.
        EXPECT_EQ(std::string(e.what()), c.message);
    }
    // The flags are left clear: the next clean computation passes.
    EXPECT_NO_THROW(runChecked([] { g_sink = double(g_one + g_one); }));
}

INSTANTIATE_TEST_SUITE_P(
    Faults, FaultTest,
    ::testing::Values(FaultCase{"Invalid", [] { g_sink = double(g_zero / g_zero); },
                                "floating-point invalid operation"},
                      FaultCase{"DivideByZero", [] { g_sink = double(g_one / g_zero); },
                                "floating-point division by zero"},
                      FaultCase{"Overflow", [] { g_sink = g_huge * 2.0; },
                                "floating-point overflow"},
                      FaultCase{"UnderflowIsNoFault", [] { g_sink = g_tiny * g_tiny; }, nullptr},
                      FaultCase{"ExtendedSineIsNoFault",
                                [] { g_sink = double(sinl(2047.5L * g_one)); }, nullptr}),
    testsupport::CaseName());

TEST(FaultFlagsTest, FaultBeforeTheComputationIsNotCharged)
{
    // Raises the division flag outside runChecked, which must therefore discard earlier flags
    // before it runs the computation.
    g_sink = double(g_one / g_zero);
    EXPECT_NO_THROW(runChecked([] { g_sink = double(g_one + g_one); }));
}

} // namespace
