// The tally's summaries against their definitions worked out here from the
// errors themselves: the sample variance divides by K - 1, so a standard
// error computed with K would be off by sqrt(K / (K - 1)) (5 % at K = 10).
#include "studies/errortally.h"
#include "studies/studytally.h"
#include "tests/support/namedcase.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using testsupport::PrintTo;

// Each list needs at least two errors that are not all zero, since byDefinition divides by K - 1
// and by the RMSE.
struct TallyCase
{
    const char* name;
    std::vector<double> errors;
};

struct Expected
{
    double bias, biasError, rmse, rmseError;
};

// Two-pass sums in long double, each variance over K - 1.
Expected byDefinition(const std::vector<double>& errors)
{
    // K is converted before any arithmetic, so K - 1 and both divisions below run in long double
    // instead of unsigned integers.
    const long double k = static_cast<long double>(errors.size());
    long double mean = 0;
    long double meanSquare = 0;
    for (const double e : errors) {
        mean += e;
        meanSquare += static_cast<long double>(e) * e;
    }
    mean /= k;
    meanSquare /= k;
    long double deviations = 0;
    long double squareDeviations = 0;
    for (const double e : errors) {
        // For the errors 0.5 and -1.25 the mean is -0.375 and each deviation is 0.875 in size, so
        // the sum is 1.53125. Divided by K - 1 = 1 and by K = 2, its root gives a bias error of
        // 0.875.
        deviations += (e - mean) * (e - mean);
        const long double q = static_cast<long double>(e) * e - meanSquare;
        squareDeviations += q * q;
    }
    const long double rmse = std::sqrt(meanSquare);
    // This is the standard error of the mean square, not yet of its root. For 0.5 and -1.25 the
    // squares are 0.25 and 1.5625, their mean is 0.90625, and the result is 0.65625.
    const long double mseError = std::sqrt(squareDeviations / (k - 1) / k);
    // The error of the mean square carries over to the RMSE through the slope of the square root,
    // 1 / (2 * rmse).
    return {double(mean), double(std::sqrt(deviations / (k - 1) / k)), double(rmse),
            double(mseError / (2 * rmse))};
}

class TallySummaries : public ::testing::TestWithParam<TallyCase>
{
};

void expectClose(double actual, double expected, const char* what)
{
    // The tolerance scales with the expected value, so small line errors are held as tightly as
    // large ones. An expected value of zero would demand an exact match.
    EXPECT_NEAR(actual, expected, 1e-12 * std::abs(expected)) << what;
}

TEST_P(TallySummaries, FollowTheirDefinitions)
{
    const std::vector<double>& errors = GetParam().errors;
    const Expected expected = byDefinition(errors);
    ErrorTally tally;
    for (const double e : errors)
        tally.add(e);
    // The argument is the bound that the efficiency compares with the squared RMSE. For TwoDraws
    // that is 0.25 / 0.90625, about 0.276.
    const ErrorSummary s = tally.summary(0.25);
    EXPECT_EQ(s.count, std::int64_t(errors.size()));
    expectClose(s.bias, expected.bias, "bias");
    expectClose(s.biasError, expected.biasError, "bias standard error");
    expectClose(s.rmse, expected.rmse, "RMSE");
    expectClose(s.rmseError, expected.rmseError, "RMSE standard error");
    // The assertion ends the test before the next line would dereference an empty optional.
    ASSERT_TRUE(s.efficiency.has_value());
    expectClose(*s.efficiency, 0.25 / (expected.rmse * expected.rmse), "efficiency");
}

// A study's tallies are merged chunk by chunk: the merged summary follows
// the same definitions.
TEST_P(TallySummaries, MergedInChunksFollowTheirDefinitions)
{
    const std::vector<double>& errors = GetParam().errors;
    const Expected expected = byDefinition(errors);
    StudyTally total(1, 1);
    // Ten errors make chunks of 3, 3, 3 and 1, so a chunk too short for a variance of its own
    // still has to count fully in the merge. The first chunk merges into an empty total.
    for (std::size_t first = 0; first < errors.size(); first += 3) {
        StudyTally chunk(1, 1);
        for (std::size_t i = first; i < std::min(first + 3, errors.size()); ++i)
            chunk.add(0, 0, errors[i], -errors[i]);
        total.merge(chunk);
    }
    // The amplitude tally got the same errors with their signs flipped. Only its bias changes
    // sign, which is why the bias is compared by size and the rest directly.
    for (const ErrorTally* tally : {&total.line(0, 0), &total.amplitude(0, 0)}) {
        const ErrorSummary s = tally->summary(0);
        expectClose(std::abs(s.bias), std::abs(expected.bias), "bias");
        expectClose(s.biasError, expected.biasError, "bias standard error");
        expectClose(s.rmse, expected.rmse, "RMSE");
        expectClose(s.rmseError, expected.rmseError, "RMSE standard error");
    }
}

INSTANTIATE_TEST_SUITE_P(
    Errors, TallySummaries,
    ::testing::Values(TallyCase{"TwoDraws", {0.5, -1.25}},
                      TallyCase{"TenWholeNumbers", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
                      TallyCase{"TenSmallLineErrors",
                                {0.012, -0.031, 0.004, 0.027, -0.008, 0.019, -0.022, 0.001, 0.015,
                                 -0.003}},
                      TallyCase{"SeventeenSkewed",
                                {3.5, -0.25, 0.125, 7.0, -1.5, 0.75, 2.25, -3.0, 0.5, 1.0, -0.125,
                                 4.5, 0.0625, -2.0, 1.75, 0.3, 9.0}}),
    testsupport::CaseName());

} // namespace
