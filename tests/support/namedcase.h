// Rows of parameterised tests that carry a `name`: the name becomes the
// test's name, so `ctest -R` and a failure read as words, and a failing row
// prints as its name instead of its raw bytes.
//
//     using testsupport::PrintTo;   // in the test file's namespace
//     INSTANTIATE_TEST_SUITE_P(Table, Suite, testing::Values(...), testsupport::CaseName());
#pragma once

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace testsupport {

struct CaseName
{
    template <class Row> std::string operator()(const testing::TestParamInfo<Row>& info) const
    {
        return std::string(info.param.name);
    }
};

// More constrained than GoogleTest's own printer, so it is chosen for any row
// with a name once the file brings it in.
template <class Row>
requires requires(const Row& row, std::ostream& os)
{
    os << row.name;
}
void PrintTo(const Row& row, std::ostream* os)
{
    *os << row.name;
}

} // namespace testsupport
