// Range rules of a chart scale: MinRange, logarithmic mode, rejected values.
#include "rchart/rchart.h"

#include "tests/support/namedcase.h"
#include "tests/support/nonfinite.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <ostream>
#include <string>

namespace {

using testsupport::PrintTo;

using testsupport::kInf;
using testsupport::kNaN;

// Selects the single setter that apply() calls on the prepared scale. LogOn and LogOff take no
// number, so the value in their rows is just a filler 0.
enum class Op { SetLow, SetHigh, LogOn, LogOff, SetMinRange };

// One table row: the state before, one operation, and the full state after. Rows fill the fields
// by position, so a new field in the middle shifts every value behind it.
struct RuleCase
{
    // Becomes the test name once the suite's name generator has replaced what is not a letter or
    // digit; two rows must still differ after that.
    const char* name;
    double low, high;
    bool log;
    Op op;
    double value;
    // Both ends are given even where the operation sets one, because a setter may push the
    // opposite end to keep the span at MinRange.
    double expectLow, expectHigh;
    bool expectLog;
    double expectMinRange;
};

// A scale holding [low, high] in the given mode, reached through the setters.
void prepare(TRScale& s, double low, double high, bool log)
{
    s.SetRangeHigh(high);
    s.SetRangeLow(low);
    // The mode goes last because switching to logarithmic is ignored unless the low end is above
    // 1e-100, and a fresh scale starts with its low end at 0.
    s.SetLogarithmic(log);
    // Confirms that the setters stored the start state without moving an end. A failing ASSERT
    // leaves only prepare(), which must therefore return void; the calling test still runs on, so
    // read the first failure first.
    ASSERT_EQ(s.RangeLow(), low);
    ASSERT_EQ(s.RangeHigh(), high);
    ASSERT_EQ(s.Logarithmic(), log);
}

// Makes exactly one setter call, so that whatever differs from the prepared state is the doing of
// that call.
void apply(TRScale& s, Op op, double v)
{
    switch (op) {
    case Op::SetLow:
        s.SetRangeLow(v);
        break;
    case Op::SetHigh:
        s.SetRangeHigh(v);
        break;
    case Op::LogOn:
        s.SetLogarithmic(true);
        break;
    case Op::LogOff:
        s.SetLogarithmic(false);
        break;
    case Op::SetMinRange:
        s.SetMinRange(v);
        break;
    }
}

class ScaleRules : public testing::TestWithParam<RuleCase>
{
};

// Runs one row: prepare, one operation, then a look at the whole state, so that a setter which
// disturbs a property it should leave alone fails too.
TEST_P(ScaleRules, GiveTheExpectedRangeAndMode)
{
    const RuleCase& c = GetParam();
    TRScale s;
    prepare(s, c.low, c.high, c.log);
    apply(s, c.op, c.value);
    // Ends are compared exactly, not within a tolerance: an ignored call must leave the same bits,
    // and a pushed end must be the double the table computes.
    EXPECT_EQ(s.RangeLow(), c.expectLow);
    EXPECT_EQ(s.RangeHigh(), c.expectHigh);
    EXPECT_EQ(s.Logarithmic(), c.expectLog);
    EXPECT_EQ(s.MinRange(), c.expectMinRange);
}

// MinRange starts at 1e-10 on every scale.
INSTANTIATE_TEST_SUITE_P(
    Table, ScaleRules,
    testing::Values(
        RuleCase{"LinearLowStored", 0, 10, false, Op::SetLow, -2000, -2000, 10, false, 1e-10},
        RuleCase{"LinearHighStored", 0, 10, false, Op::SetHigh, 50000, 0, 50000, false, 1e-10},
        // 20 + 1e-10 rounds to a span just short of 1e-10: one double up.
        RuleCase{"LowAboveHighPushesHigh", 0, 10, false, Op::SetLow, 20, 20,
                 std::nextafter(20 + 1e-10, kInf), false, 1e-10},
        RuleCase{"LowAtHighPushesHigh", 0, 10, false, Op::SetLow, 10, 10, 10 + 1e-10, false, 1e-10},
        RuleCase{"HighBelowLowPushesLow", 0, 10, false, Op::SetHigh, -3, -3 - 1e-10, -3, false,
                 1e-10},
        RuleCase{"LogOnWithPositiveEnds", 0.0001, 10, false, Op::LogOn, 0, 0.0001, 10, true, 1e-10},
        RuleCase{"LogOnIgnoredWithZeroLow", 0, 10, false, Op::LogOn, 0, 0, 10, false, 1e-10},
        RuleCase{"LogOnIgnoredWithNegativeEnds", -10, -1, false, Op::LogOn, 0, -10, -1, false,
                 1e-10},
        RuleCase{"LogOnIgnoredAtLowOf1e-100", 1e-100, 10, false, Op::LogOn, 0, 1e-100, 10, false,
                 1e-10},
        RuleCase{"LogOnJustAbove1e-100", 2e-100, 10, false, Op::LogOn, 0, 2e-100, 10, true, 1e-10},
        RuleCase{"LogIgnoresZeroLow", 0.0001, 10, true, Op::SetLow, 0, 0.0001, 10, true, 1e-10},
        RuleCase{"LogIgnoresNegativeLow", 0.0001, 10, true, Op::SetLow, -2, 0.0001, 10, true,
                 1e-10},
        RuleCase{"LogIgnoresLowOf1e-100", 0.0001, 10, true, Op::SetLow, 1e-100, 0.0001, 10, true,
                 1e-10},
        RuleCase{"LogIgnoresNegativeHigh", 0.0001, 10, true, Op::SetHigh, -10, 0.0001, 10, true,
                 1e-10},
        RuleCase{"LogTakesPositiveLow", 0.0001, 50000, true, Op::SetLow, 0.000001, 0.000001, 50000,
                 true, 1e-10},
        RuleCase{"LogTakesPositiveHigh", 0.0001, 10, true, Op::SetHigh, 50000, 0.0001, 50000, true,
                 1e-10},
        RuleCase{"LogOffKeepsEnds", 0.0001, 10, true, Op::LogOff, 0, 0.0001, 10, false, 1e-10},
        RuleCase{"NaNLowIgnored", 0, 10, false, Op::SetLow, kNaN, 0, 10, false, 1e-10},
        RuleCase{"InfiniteHighIgnored", 0, 10, false, Op::SetHigh, kInf, 0, 10, false, 1e-10},
        RuleCase{"SpanBeyondDoublesIgnored", 0, 1e308, false, Op::SetLow, -1e308, 0, 1e308, false,
                 1e-10},
        RuleCase{"LargerMinRangeWidensSpan", 0, 1, false, Op::SetMinRange, 5, 0, 5, false, 5},
        RuleCase{"SmallerMinRangeKeepsEnds", 0, 10, false, Op::SetMinRange, 2, 0, 10, false, 2},
        RuleCase{"ZeroMinRangeIgnored", 0, 10, false, Op::SetMinRange, 0, 0, 10, false, 1e-10},
        RuleCase{"NegativeMinRangeIgnored", 0, 10, false, Op::SetMinRange, -1, 0, 10, false, 1e-10},
        RuleCase{"NaNMinRangeIgnored", 0, 10, false, Op::SetMinRange, kNaN, 0, 10, false, 1e-10}),
    [](const testing::TestParamInfo<RuleCase>& row) {
        // GoogleTest accepts only letters, digits and underscores in parameter names, so
        // LogOnIgnoredAtLowOf1e-100 is registered as LogOnIgnoredAtLowOf1e_100.
        std::string name = row.param.name;
        for (char& ch : name) {
            // The cast is needed because std::isalnum is undefined for a negative char value.
            if (!std::isalnum(static_cast<unsigned char>(ch)))
                ch = '_';
        }
        return name;
    });

// The end set last wins and the other gives way: with MinRange 4, a high end of 1 leaves only a
// span of 1 above the low end 0, so the low end moves to 1 - 4 = -3. The table's tests run as
// Table/ScaleRules, so this plain TEST may share the name without sharing the fixture.
TEST(ScaleRules, MinRangeAppliesToEndsSetLater)
{
    TRScale s;
    prepare(s, 0, 10, false);
    s.SetMinRange(4);
    s.SetRangeHigh(1);
    EXPECT_EQ(s.RangeLow(), -3);
    EXPECT_EQ(s.RangeHigh(), 1);
}

// A logarithmic start range, a MinRange and a new high end picked so that newHigh - minRange is
// zero or negative.
struct ErrorCase
{
    const char* name;
    double low, high, minRange, newHigh;
};

class LogScaleError : public testing::TestWithParam<ErrorCase>
{
};

// A new high end so close to zero that MinRange would push the low end of a
// logarithmic scale to zero or below.
TEST_P(LogScaleError, RaisesAndChangesNothing)
{
    const ErrorCase& c = GetParam();
    TRScale s;
    prepare(s, c.low, c.high, true);
    // The start span must be larger than minRange, or this call would already move an end and the
    // final comparison with the start range would fail.
    s.SetMinRange(c.minRange);
    // A try block instead of EXPECT_THROW, since the message text is checked as well.
    try {
        s.SetRangeHigh(c.newHigh);
        // Reached only if the setter returned normally; FAIL() also leaves the test, so the checks
        // below the handler are skipped.
        FAIL() << "no exception";
    } catch (const ERChartError& e) {
        EXPECT_STREQ(e.what(), "Logarithmic axis must not be negative.");
    }
    // The setter has to reject the value before storing anything: neither the new high end nor a
    // pushed low end may remain.
    EXPECT_EQ(s.RangeLow(), c.low);
    EXPECT_EQ(s.RangeHigh(), c.high);
    EXPECT_TRUE(s.Logarithmic());
}

// The low ends that would result are 5e-11 - 1e-10 = -5e-11, then 1e-10 - 1e-10 = 0, then 0.5 - 1
// = -0.5. The middle row pins zero itself as an error.
INSTANTIATE_TEST_SUITE_P(Table, LogScaleError,
                         testing::Values(ErrorCase{"TinyHigh", 0.001, 10, 1e-10, 5e-11},
                                         ErrorCase{"ExactlyZero", 0.001, 10, 1e-10, 1e-10},
                                         ErrorCase{"WideMinRange", 1e-5, 10, 1, 0.5}),
                         testsupport::CaseName());

// Code that catches only the standard exception type must also receive this error. The numbers are
// those of the TinyHigh row, with MinRange left at its initial value.
TEST(ScaleRules, ErrorIsARuntimeError)
{
    TRScale s;
    prepare(s, 0.001, 10, true);
    EXPECT_THROW(s.SetRangeHigh(5e-11), std::runtime_error);
}

// A high end just above MinRange keeps the low end positive: no error.
TEST(ScaleRules, LogHighNearMinRangeAccepted)
{
    TRScale s;
    prepare(s, 0.001, 10, true);
    // The new high end lies below the old low end of 0.001, so the low end is pushed to 3e-10 -
    // 1e-10 = 2e-10, which is still above zero.
    s.SetRangeHigh(3e-10);
    EXPECT_TRUE(s.RangeLow() > 0.0);
    EXPECT_EQ(s.RangeHigh(), 3e-10);
    // The subtraction may round in its last bits, hence a comparison that allows a few units in
    // the last place.
    EXPECT_DOUBLE_EQ(s.RangeLow(), 2e-10);
}

// Out-of-range settings are pulled to the nearest bound instead of being ignored: tick counts to 1
// and 50, decimal places to -2 at the lower end.
TEST(ScaleSettings, SettingsRoundTripAndClamp)
{
    TRScale s;
    s.SetMinTicks(0);
    EXPECT_EQ(s.MinTicks(), 1);
    s.SetMinTicks(1000);
    EXPECT_EQ(s.MinTicks(), 50);
    s.SetDecPlaces(-7);
    EXPECT_EQ(s.DecPlaces(), -2);
    s.SetDecPlaces(3);
    EXPECT_EQ(s.DecPlaces(), 3);
    s.SetScaleLocation(slLeft);
    EXPECT_EQ(s.ScaleLocation(), slLeft);
    // The orientation is derived from the location, so a scale placed at the left reports itself
    // as vertical.
    EXPECT_FALSE(s.isHorizontal());
    s.SetLabelType(ftNoFigs);
    EXPECT_EQ(s.LabelType(), ftNoFigs);
    s.SetScaleColor(clRed);
    EXPECT_EQ(s.ScaleColor(), clRed);
}

// Three setter calls but two notifications: the handler must stay silent when a call is ignored
// and nothing has changed.
TEST(ScaleSettings, ChangeHandlerRunsOnEveryChange)
{
    TRScale s;
    int calls = 0;
    s.setChangeHandler([&calls] { ++calls; });
    s.SetRangeHigh(50);
    s.SetLogarithmic(true); // ignored: the low end is 0
    s.SetRangeLow(-1);
    EXPECT_EQ(calls, 2);
}

} // namespace
