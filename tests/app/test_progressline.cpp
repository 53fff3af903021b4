// The progress line's text: the bar, the percent and the time left as the
// study's progress is estimated and worded for every display of it.
#include "app/progressline.h"
#include "studies/studyprogress.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {

struct LineCase
{
    long long done;
    long long total;
    double elapsedSeconds;
    std::string line;
};

void PrintTo(const LineCase& c, std::ostream* os)
{
    *os << c.done << " of " << c.total << " after " << c.elapsedSeconds << " s";
}

class ProgressText : public testing::TestWithParam<LineCase>
{
};

TEST_P(ProgressText, BarPercentAndTimeLeft)
{
    const LineCase& c = GetParam();
    EXPECT_EQ(ProgressLine::text(studyprogress::estimate({c.done, c.total}, c.elapsedSeconds)),
              c.line);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ProgressText,
    testing::Values(
        LineCase{0, 1000, 3.0, "[                              ]   0%  estimating the time left"},
        LineCase{0, 0, 3.0, "[                              ]   0%  estimating the time left"},
        LineCase{512, 1024, 42.0, "[###############               ]  50%  about 42 s left"},
        // The bar and the percent round down: all marks and 100 % only when done.
        LineCase{999, 1000, 999.0, "[############################# ]  99%  about 1 s left"},
        LineCase{1000, 1000, 5.0, "[##############################] 100%  about 0 s left"},
        LineCase{1, 4, 61.5, "[#######                       ]  25%  about 3 min 05 s left"},
        // More done than the total, as a late count may say, is all done.
        LineCase{12, 10, 1.0, "[##############################] 100%  about 0 s left"}));

} // namespace
