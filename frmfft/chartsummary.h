// What the window's charts hold, in words, for their accessible
// descriptions. Pure: the items a cycle drew in, text out. Only drawn points
// count; a pen move carries no sample (see chartreadouts.cpp).
#pragma once

#include "rchart/chartitem.h"

#include <QString>

#include <array>
#include <span>

namespace chartsummary {

struct Peak
{
    double x;
    double y;
};

// Up to three local maxima of the drawn points, largest Y first (ties: the
// lower X first). A point is a peak when it is above its left neighbour and
// not below its right one; the ends compare with their one neighbour.
// Points that are not finite take no part. count says how many were found.
struct Peaks
{
    std::array<Peak, 3> peaks{};
    int count = 0;
};
Peaks largestPeaks(std::span<const ChartItem> items);

// "Largest peaks: 48.83 Hz 9.984, 97.66 Hz 5.000, 24.41 Hz 2.000." for the
// spectrum, whose X is in hertz; "No peaks." when there are none.
QString spectrumSummary(std::span<const ChartItem> items);

// "Minimum -21.35, maximum 22.41, RMS 12.25." over the drawn points' Y; "No
// samples." when there are none.
QString signalSummary(std::span<const ChartItem> items);

} // namespace chartsummary
