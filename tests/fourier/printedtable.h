// A figure against a published table that prints it rounded: equal within
// one unit of the last printed place; a figure the table leaves out (NaN)
// is not compared.
#pragma once

#include <gtest/gtest.h>

#include <cmath>

namespace printedtable {

inline void expectAsPrinted(double actual, double printed, double unit, const char* what)
{
    if (std::isnan(printed))
        return;
    EXPECT_LE(std::abs(actual - printed), unit + 1e-9) << what << " is " << actual;
}

} // namespace printedtable
